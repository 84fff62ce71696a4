export interface PasswordChangeForm {
  currentPassword: string
  newPassword: string
  confirmPassword: string
}

export const MIN_PASSWORD_LENGTH = 8

/** The first rule the form breaks, as the line shown under it, or null when it may be sent. */
export function passwordChangeProblem(form: PasswordChangeForm): string | null {
  const { currentPassword, newPassword, confirmPassword } = form
  if (currentPassword === '' || newPassword === '' || confirmPassword === '') {
    return 'Please fill in every field.'
  }
  if (newPassword.length < MIN_PASSWORD_LENGTH) {
    return 'New password must be at least 8 characters.'
  }
  if (!/[A-Z]/.test(newPassword) || !/[a-z]/.test(newPassword) || !/[0-9]/.test(newPassword)) {
    return 'Password must contain uppercase, lowercase, and a digit.'
  }
  if (newPassword !== confirmPassword) return 'New password and confirmation do not match.'
  return null
}

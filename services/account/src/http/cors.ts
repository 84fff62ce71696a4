const loopbackOrigin = /^http:\/\/(127\.0\.0\.1|localhost)(:\d{1,5})?$/;

/** The desktop app's own origin and loopback pages used in development and tests. */
export function isAllowedOrigin(origin: string): boolean {
  return origin === 'kovalin://app' || loopbackOrigin.test(origin);
}

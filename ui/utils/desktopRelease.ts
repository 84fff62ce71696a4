import { httpBaseUrl } from '@/settings'
import { RELEASE_VERSION } from '@/utils/releaseVersion'

export { RELEASE_VERSION }

export const CODE_HOST_NAME = 'GitHub'
export const RELEASES_URL = 'https://github.com/kovalin-app/kovalin-desktop/releases'
export const RELEASE_NOTES_URL = `${RELEASES_URL}/tag/v${RELEASE_VERSION}`

/**
 * Where the installer files are served from: the release's own assets unless the build names
 * another file store (a church mirror, a CDN).
 */
export const FILE_STORE_URL =
  httpBaseUrl(import.meta.env.VITE_DESKTOP_DOWNLOADS_URL) ??
  `${RELEASES_URL}/download/v${RELEASE_VERSION}`

export type InstallerPlatform = 'macOS' | 'Windows' | 'Linux'

export interface InstallerLink {
  platform: InstallerPlatform
  label: string
  href: string
  variant: 'primary' | 'outline'
}

const link = (
  platform: InstallerPlatform,
  label: string,
  fileName: string,
  variant: InstallerLink['variant'],
): InstallerLink => ({ platform, label, href: `${FILE_STORE_URL}/${fileName}`, variant })

const installer = (
  platform: InstallerPlatform,
  label: string,
  suffix: string,
  variant: InstallerLink['variant'],
): InstallerLink => link(platform, label, `Kovalin_${RELEASE_VERSION}${suffix}`, variant)

export const INSTALLERS: readonly InstallerLink[] = [
  installer('macOS', 'Apple Silicon (M1+)', '_aarch64.dmg', 'primary'),
  installer('macOS', 'Intel (x64)', '_x64.dmg', 'outline'),
  installer('Windows', 'Installer (.exe)', '_x64-setup.exe', 'primary'),
  installer('Windows', 'MSI Package', '_x64_en-US.msi', 'outline'),
  // Linux files keep the names their tools give them: Debian's package name, the updater's target.
  link('Linux', 'Debian package (.deb)', `kovalin_${RELEASE_VERSION}_amd64.deb`, 'primary'),
  link(
    'Linux',
    'Self-updating (.tar.gz)',
    `kovalin-${RELEASE_VERSION}-linux-x86_64.tar.gz`,
    'outline',
  ),
]

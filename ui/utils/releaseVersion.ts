/**
 * The release the download page offers: fixed, independent of this app's own version. Its own
 * module without imports, so the page's tests in any environment read the same constant.
 */
export const RELEASE_VERSION = '0.1.5'

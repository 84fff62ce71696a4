/** The CMake project version (major.minor.patch) read from CMakeLists.txt, or from `text`. */
export function projectVersion(text?: string): string

// The application version has one source: the CMake project version. The UI build and the
// local account service read it from here so the three never disagree.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const cmakeLists = fileURLToPath(new URL('../CMakeLists.txt', import.meta.url));

export function projectVersion(text = readFileSync(cmakeLists, 'utf8')) {
  const match = /project\(\s*kovalin\s+VERSION\s+(\d+\.\d+\.\d+)/.exec(text);
  if (!match) throw new Error(`no project version in ${cmakeLists}`);
  return match[1];
}

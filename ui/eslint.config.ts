import pluginVue from 'eslint-plugin-vue'
import { defineConfigWithVueTs, vueTsConfigs } from '@vue/eslint-config-typescript'
import skipFormatting from '@vue/eslint-config-prettier/skip-formatting'

export default defineConfigWithVueTs(
  { name: 'kovalin/files', files: ['**/*.{ts,mts,vue}', '**/*.mjs'] },
  { name: 'kovalin/ignores', ignores: ['dist/**', 'node_modules/**'] },
  pluginVue.configs['flat/recommended'],
  vueTsConfigs.recommendedTypeChecked,
  {
    name: 'kovalin/rules',
    rules: {
      'vue/multi-word-component-names': 'off',
      '@typescript-eslint/consistent-type-imports': 'error',
      '@typescript-eslint/no-floating-promises': 'error',
      eqeqeq: ['error', 'always'],
    },
  },
  {
    name: 'kovalin/node-scripts',
    files: ['**/*.mjs'],
    extends: [vueTsConfigs.disableTypeChecked],
  },
  skipFormatting,
)

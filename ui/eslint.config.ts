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
      // The build leaves Vue's options API out (__VUE_OPTIONS_API__ in vite.config.ts).
      'vue/component-api-style': ['error', ['script-setup', 'composition']],
      '@typescript-eslint/consistent-type-imports': 'error',
      '@typescript-eslint/no-floating-promises': 'error',
      eqeqeq: ['error', 'always'],
    },
  },
  {
    // The phone page runs in any browser on the network: no bridge, no app stores or services.
    name: 'kovalin/remote-page',
    files: ['remote/**/*.{ts,vue}'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: ['@/shell', '@/shell/*', '@/stores/*', '@/services/*', '@/env'] },
      ],
    },
  },
  {
    name: 'kovalin/node-scripts',
    files: ['**/*.mjs'],
    extends: [vueTsConfigs.disableTypeChecked],
  },
  skipFormatting,
)

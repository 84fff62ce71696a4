# cmake -P: the release option rules, case by case.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ReleaseOptions.cmake)

set(good_pubkey "UldRZjZMUkNHQTlpNTNtbFllY080SXpUNTFUR1BwdldDTlNDaDFDQk0wUVRhTG43M1k3R0ZPMw==")
set(good_endpoint "https://updates.example.org/latest.json")

# expect_problems(DEV_SERVER TEST_HOOKS PUBKEY ENDPOINT EXPECTED...)
function(expect_problems dev_server test_hooks pubkey endpoint)
  set(KOVALIN_DEV_SERVER ${dev_server})
  set(KOVALIN_UPDATER_TEST_HOOKS ${test_hooks})
  set(KOVALIN_UPDATER_PUBKEY "${pubkey}")
  set(KOVALIN_UPDATER_ENDPOINT "${endpoint}")
  kovalin_release_option_problems(problems)
  if(NOT "${problems}" STREQUAL "${ARGN}")
    message(SEND_ERROR "dev server ${dev_server}, test hooks ${test_hooks}, key '${pubkey}', endpoint '${endpoint}':"
                       " got '${problems}', expected '${ARGN}'")
  endif()
endfunction()

expect_problems(OFF OFF "${good_pubkey}" "${good_endpoint}")
expect_problems(ON OFF "${good_pubkey}" "${good_endpoint}" "KOVALIN_DEV_SERVER must be OFF")
expect_problems(OFF ON "${good_pubkey}" "${good_endpoint}" "KOVALIN_UPDATER_TEST_HOOKS must be OFF")
expect_problems(ON ON "${good_pubkey}" "${good_endpoint}" "KOVALIN_DEV_SERVER must be OFF"
                "KOVALIN_UPDATER_TEST_HOOKS must be OFF")
expect_problems(OFF OFF "" "${good_endpoint}" "KOVALIN_UPDATER_PUBKEY must be set")
expect_problems(OFF OFF "  " "${good_endpoint}" "KOVALIN_UPDATER_PUBKEY must be set")
expect_problems(OFF OFF "${good_pubkey}" "http://updates.example.org/latest.json"
                "KOVALIN_UPDATER_ENDPOINT must be an https URL")
expect_problems(OFF OFF "${good_pubkey}" "https:///latest.json" "KOVALIN_UPDATER_ENDPOINT must be an https URL")
expect_problems(ON OFF "" "" "KOVALIN_DEV_SERVER must be OFF" "KOVALIN_UPDATER_PUBKEY must be set"
                "KOVALIN_UPDATER_ENDPOINT must be an https URL")

# What a release build (KOVALIN_RELEASE) must be built with, checked when it is configured so that a
# stale cache cannot ship a development binary: no dev server (it would trust localhost:1420 with the
# bridge), no updater test hooks (they take the key, endpoint and CA from the environment), a public
# key that verifies updates and an https manifest endpoint.

# Sets `out_var` to the list of what is wrong with the current options; empty when none is.
function(kovalin_release_option_problems out_var)
  set(problems "")
  foreach(option KOVALIN_DEV_SERVER KOVALIN_UPDATER_TEST_HOOKS)
    if(${option})
      list(APPEND problems "${option} must be OFF")
    endif()
  endforeach()
  string(STRIP "${KOVALIN_UPDATER_PUBKEY}" pubkey)
  if(pubkey STREQUAL "")
    list(APPEND problems "KOVALIN_UPDATER_PUBKEY must be set")
  endif()
  if(NOT KOVALIN_UPDATER_ENDPOINT MATCHES "^https://[^/]")
    list(APPEND problems "KOVALIN_UPDATER_ENDPOINT must be an https URL")
  endif()
  set(${out_var} "${problems}" PARENT_SCOPE)
endfunction()

function(kovalin_check_release_options)
  if(NOT KOVALIN_RELEASE)
    return()
  endif()
  kovalin_release_option_problems(problems)
  if(problems)
    list(JOIN problems "; " text)
    message(FATAL_ERROR "This release build is refused: ${text}")
  endif()
endfunction()

# The Debian package's version: the program's version, then after a "+" the
# number of commits up to the one built and that commit's short hash
# (5.8.38.0+1234.g0123456789). A later commit counts more, so dpkg takes its
# build for an upgrade of the same program version, and `dpkg -l` tells two
# builds apart; the program's own version stays as it is. Outside a checkout
# it is the program's version alone.
function(vumo_package_version source_dir program_version out)
  set(version ${program_version})
  find_program(VUMO_GIT git)
  if(VUMO_GIT)
    execute_process(COMMAND ${VUMO_GIT} -C ${source_dir} rev-list --count HEAD
                    OUTPUT_VARIABLE count RESULT_VARIABLE count_failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${VUMO_GIT} -C ${source_dir} rev-parse --short=10 HEAD
                    OUTPUT_VARIABLE commit RESULT_VARIABLE commit_failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT count_failed AND NOT commit_failed AND count MATCHES "^[0-9]+$" AND commit MATCHES "^[0-9a-f]+$")
      set(version "${program_version}+${count}.g${commit}")
    endif()
  endif()
  set(${out} ${version} PARENT_SCOPE)
endfunction()

# As a script: prints the version of the checkout VUMO_SOURCE_DIR for the
# program version VUMO_PROGRAM_VERSION.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vumo_package_version(${VUMO_SOURCE_DIR} ${VUMO_PROGRAM_VERSION} version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
endif()

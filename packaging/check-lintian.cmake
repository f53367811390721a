# Packs a build as scripts/package does and holds the package to lintian:
# no error and no warning. (Its informational findings, such as the
# hardening flags that only scripts/package's build passes, are printed
# but do not fail.)
#   cmake -DBUILD=<build folder> -DOUT=<empty folder to be> -DLINTIAN=<lintian> -P check-lintian.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND cpack --config ${BUILD}/CPackConfig.cmake -B ${OUT}
                OUTPUT_VARIABLE packed ERROR_VARIABLE packed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cpack:\n${packed}")
endif()
file(GLOB packages ${OUT}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages:\n${packed}")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --display-info ${packages}
                OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE failed)
message("${said}")
if(failed)
  message(FATAL_ERROR "lintian finds errors or warnings in ${packages}")
endif()

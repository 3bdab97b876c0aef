# Run by CPack on the staged tree before it is archived: the archive carries
# the Qt libraries and plugins it needs (bundle.sh).
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/zembra-gui")
if(NOT programs)
  message(FATAL_ERROR "zembra-gui is missing from ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${programs})
  get_filename_component(bin "${program}" DIRECTORY)
  get_filename_component(tree "${bin}" DIRECTORY)
  execute_process(COMMAND bash "${CPACK_ZEMBRA_BUNDLE_SCRIPT}" "${tree}" "${CPACK_ZEMBRA_QT_PLUGINS}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "bundling the Qt libraries failed (${status})")
  endif()
endforeach()

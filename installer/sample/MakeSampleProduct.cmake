# Packs the sample product into OUTPUT/: the installer with setup.sh to start it, its remover
# unwizard and libtarnunzip.so, setup.inf, setup.lib (pictures and texts the setup shows) and
# install.lib (the product's files), and the same folder once more as OUTPUT.zip, as a product is
# handed out.
# Arguments: SOURCE (installer/sample), PICTURES (the picture maker), TARNZIP, INSTALLER,
# REMOVER, UNZIPLIB, OUTPUT.
file(REMOVE_RECURSE ${OUTPUT} ${OUTPUT}.zip ${OUTPUT}.stage)
file(MAKE_DIRECTORY ${OUTPUT} ${OUTPUT}.stage/setup)
execute_process(COMMAND ${PICTURES} ${OUTPUT}.stage/setup RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the sample pictures could not be made")
endif()
file(COPY ${SOURCE}/license.txt ${SOURCE}/readme.txt DESTINATION ${OUTPUT}.stage/setup)
function(pack archive folder)
  file(GLOB names RELATIVE ${folder} ${folder}/*)
  list(SORT names)
  execute_process(COMMAND ${TARNZIP} -q -9 ${archive} ${names}
                  WORKING_DIRECTORY ${folder} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tarnzip failed on ${archive}")
  endif()
endfunction()
pack(${OUTPUT}/setup.lib ${OUTPUT}.stage/setup)
pack(${OUTPUT}/install.lib ${SOURCE}/product)
file(COPY ${SOURCE}/setup.inf ${SOURCE}/setup.sh ${INSTALLER} ${REMOVER} DESTINATION ${OUTPUT})
file(COPY_FILE ${UNZIPLIB} ${OUTPUT}/libtarnunzip.so)
get_filename_component(parent ${OUTPUT} DIRECTORY)
get_filename_component(name ${OUTPUT} NAME)
file(GLOB product RELATIVE ${OUTPUT} ${OUTPUT}/*)
list(SORT product)
execute_process(COMMAND ${TARNZIP} -q -9 ${OUTPUT}.zip ${product}
                WORKING_DIRECTORY ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "tarnzip failed on ${OUTPUT}.zip")
endif()
file(REMOVE_RECURSE ${OUTPUT}.stage)

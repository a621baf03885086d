# Makes the sample archive from the tree in SOURCE: cmake -DZIP=... -DSOURCE=... -DOUTPUT=... -P
# The tree is copied to a staging folder, an empty folder EMPTY/ is added (version control keeps
# no empty folders), each file gets a fixed date so the archive comes out the same every time,
# and the archive gets a comment.
get_filename_component(out_dir ${OUTPUT} DIRECTORY)
set(stage ${out_dir}/sample-tree)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${OUTPUT})
file(COPY ${SOURCE}/ DESTINATION ${stage})
file(MAKE_DIRECTORY ${stage}/EMPTY)

set(dates
  A.TXT 199805121030
  README.HTM 199903021415
  LOGO.PNG 199711280900
  MANUAL.PDF 200001101200
  DATA.CSV 199812240815
  DOCS/B.TXT 199806301745
  DOCS/GUIDE.HTM 199902141100
  DOCS/SUB/C.TXT 199710051320
  DOCS/SUB/UNPACK.SH 200103150930
  EMPTY 200105010800)
list(LENGTH dates count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET dates ${i} name)
  list(GET dates ${j} stamp)
  execute_process(COMMAND touch -t ${stamp} ${stage}/${name} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Files and their folders without folder entries, then the empty folder as an entry of its own.
execute_process(COMMAND ${ZIP} -q -r -D -X ${OUTPUT}
                  A.TXT README.HTM LOGO.PNG MANUAL.PDF DATA.CSV DOCS
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${ZIP} -q -X ${OUTPUT} EMPTY/
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${stage}.comment "Win Tarn sample archive, made when the program was built.\n")
execute_process(COMMAND ${ZIP} -q -z ${OUTPUT} INPUT_FILE ${stage}.comment
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${stage}.comment)

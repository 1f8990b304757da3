# The files the program finds in the bin folder beside it, made by the build so that the build
# folder runs as an installation does: the SQLite engine, the program database and the help
# document, each named after the program file.
set(CARTEVA_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CARTEVA_PROGRAM_NAME carteva)
file(MAKE_DIRECTORY ${CARTEVA_BIN_DIR})

# The engine: SQLCipher's library (SQLite 3.15 with encryption), loaded at run time, never linked.
find_library(CARTEVA_SQLCIPHER_LIBRARY NAMES libsqlcipher.so.0 REQUIRED)
file(REAL_PATH ${CARTEVA_SQLCIPHER_LIBRARY} carteva_sqlcipher_file)
add_custom_command(
  OUTPUT ${CARTEVA_BIN_DIR}/voxDB.so
  COMMAND ${CMAKE_COMMAND} -E copy ${carteva_sqlcipher_file} ${CARTEVA_BIN_DIR}/voxDB.so
  DEPENDS ${carteva_sqlcipher_file}
  COMMENT "SQLite engine bin/voxDB.so")

# The program database, from the committed SQL script.
find_program(CARTEVA_SQLCIPHER_PROGRAM sqlcipher REQUIRED)
set(carteva_db_script ${CMAKE_SOURCE_DIR}/data/carteva.sql)
add_custom_command(
  OUTPUT ${CARTEVA_BIN_DIR}/${CARTEVA_PROGRAM_NAME}.db
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CARTEVA_PROGRAM_NAME}.db.tmp
  COMMAND ${CARTEVA_SQLCIPHER_PROGRAM} -bail ${CARTEVA_PROGRAM_NAME}.db.tmp ".read ${carteva_db_script}"
  COMMAND ${CMAKE_COMMAND} -E rename ${CARTEVA_PROGRAM_NAME}.db.tmp ${CARTEVA_PROGRAM_NAME}.db
  WORKING_DIRECTORY ${CARTEVA_BIN_DIR}
  DEPENDS ${carteva_db_script}
  COMMENT "Program database bin/${CARTEVA_PROGRAM_NAME}.db")

# The help document, typeset from the help text by a small tool.
add_executable(carteva_helppdf ${CMAKE_SOURCE_DIR}/tools/helppdf/HelpPdf.cpp)
set_target_properties(carteva_helppdf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(carteva_helppdf PRIVATE Qt6::Gui)
set(carteva_help_text ${CMAKE_SOURCE_DIR}/app/help/carteva.md)
add_custom_command(
  OUTPUT ${CARTEVA_BIN_DIR}/${CARTEVA_PROGRAM_NAME}.pdf
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:carteva_helppdf> ${carteva_help_text} ${CARTEVA_BIN_DIR}/${CARTEVA_PROGRAM_NAME}.pdf
  DEPENDS carteva_helppdf ${carteva_help_text}
  COMMENT "Help document bin/${CARTEVA_PROGRAM_NAME}.pdf")

# The sample collection's shapefiles, picture and grid, beside the program, where its maps' base
# paths point.
set(carteva_sample_copies)
foreach(sample_folder naturalearth earth geoid)
  file(GLOB carteva_sample_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/${sample_folder}/*)
  foreach(sample_file ${carteva_sample_files})
    get_filename_component(sample_name ${sample_file} NAME)
    set(sample_copy ${CMAKE_BINARY_DIR}/data/${sample_folder}/${sample_name})
    add_custom_command(
      OUTPUT ${sample_copy}
      COMMAND ${CMAKE_COMMAND} -E copy ${sample_file} ${sample_copy}
      DEPENDS ${sample_file}
      COMMENT "Sample data data/${sample_folder}/${sample_name}")
    list(APPEND carteva_sample_copies ${sample_copy})
  endforeach()
endforeach()

add_custom_target(carteva_program_files ALL
  DEPENDS ${CARTEVA_BIN_DIR}/voxDB.so ${CARTEVA_BIN_DIR}/${CARTEVA_PROGRAM_NAME}.db
          ${CARTEVA_BIN_DIR}/${CARTEVA_PROGRAM_NAME}.pdf ${carteva_sample_copies})
add_dependencies(carteva carteva_program_files)

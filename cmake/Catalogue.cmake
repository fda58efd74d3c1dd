# The message catalogue: resources/catalogue/<language>.txt is the only copy of the messages
# in four languages. At build time cmake/GenerateCatalogue.cmake (run with `cmake -P`, so no
# interpreter or host compiler is needed, also when cross-compiling) writes into
# ${CMAKE_CURRENT_BINARY_DIR}/generated/:
#
#   catalogue_table.cc    POSIX: the table kCatalogue declared in
#                         src/platform/posix/catalogue_language.h; compiled into `target`.
#   catalogue_strings.rc  Windows: the four string tables (1031, 1033, 1036, 1040).
#
# How the Windows build takes the string tables in: resources/tallyroot.rc, compiled into the
# program, says
#
#     #include "catalogue_strings.rc"
#
# tallyroot_add_catalogue() puts the generated folder on that file's resource include path and
# makes it depend on the generated script, so an edit of the catalogue recompiles the
# resources. The included script sets `#pragma code_page(65001)` (it is UTF-8) and gives the
# language of each table on the table itself, so the includer's own LANGUAGE is unchanged. The
# string tables must not go into a static library: the linker would drop them as unreferenced.
#
# After the call, TALLYROOT_CATALOGUE_DIR names the generated folder and
# TALLYROOT_CATALOGUE_RC the generated resource script, for any other resource script.

set(TALLYROOT_CATALOGUE_GENERATOR "${CMAKE_CURRENT_LIST_DIR}/GenerateCatalogue.cmake")
get_filename_component(TALLYROOT_CATALOGUE_SOURCE_DIR
  "${CMAKE_CURRENT_LIST_DIR}/../resources/catalogue" ABSOLUTE)
get_filename_component(TALLYROOT_CATALOGUE_PROGRAM_RC
  "${CMAKE_CURRENT_LIST_DIR}/../resources/tallyroot.rc" ABSOLUTE)

function(tallyroot_add_catalogue target)
  set(generated_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(table "${generated_dir}/catalogue_table.cc")
  set(strings "${generated_dir}/catalogue_strings.rc")
  set(sources "")
  foreach(language en de fr it)
    list(APPEND sources "${TALLYROOT_CATALOGUE_SOURCE_DIR}/${language}.txt")
  endforeach()

  add_custom_command(
    OUTPUT "${table}" "${strings}"
    COMMAND "${CMAKE_COMMAND}"
      "-DCATALOGUE_DIR=${TALLYROOT_CATALOGUE_SOURCE_DIR}"
      "-DOUTPUT_DIR=${generated_dir}"
      -P "${TALLYROOT_CATALOGUE_GENERATOR}"
    DEPENDS ${sources} "${TALLYROOT_CATALOGUE_GENERATOR}"
    COMMENT "Generating the message catalogue"
    VERBATIM)

  if(WIN32)
    # The string tables reach the program through resources/tallyroot.rc; this target only
    # makes sure that they exist before anything that links `target` is compiled.
    add_custom_target(${target}_catalogue DEPENDS "${strings}")
    add_dependencies(${target} ${target}_catalogue)
    set_source_files_properties("${TALLYROOT_CATALOGUE_PROGRAM_RC}" PROPERTIES
      INCLUDE_DIRECTORIES "${generated_dir}"
      OBJECT_DEPENDS "${strings}")
  else()
    target_sources(${target} PRIVATE "${table}")
  endif()

  set(TALLYROOT_CATALOGUE_DIR "${generated_dir}" PARENT_SCOPE)
  set(TALLYROOT_CATALOGUE_RC "${strings}" PARENT_SCOPE)
endfunction()

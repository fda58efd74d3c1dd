# Turns the message catalogue (resources/catalogue/<language>.txt) into the two forms the builds
# need. Run as a script, so that no host compiler or interpreter is needed, also when
# cross-compiling:
#
#   cmake -D CATALOGUE_DIR=<resources/catalogue> -D OUTPUT_DIR=<folder> -P GenerateCatalogue.cmake
#
# It writes into OUTPUT_DIR:
#   catalogue_table.cc    the POSIX build's table kCatalogue[language][id - 104], languages in
#                         the order English, German, French, Italian, usage text (106) with the
#                         program shown as "tallyroot" and "-" switches;
#   catalogue_strings.rc  the Windows build's four string tables (1031, 1033, 1036, 1040), each
#                         text stored with a terminating null character that its count includes.
#
# The file format is described in resources/catalogue/README.md. The texts never pass through a
# CMake list: they may contain ";" and "[", which lists would split or swallow.

cmake_minimum_required(VERSION 3.25)

foreach(required CATALOGUE_DIR OUTPUT_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "GenerateCatalogue.cmake needs -D ${required}=<folder>")
  endif()
endforeach()

# File name, language name and Windows language and sub-language of each language, in the order
# of the POSIX table's first index.
set(catalogue_languages en de fr it)
set(language_name_en English)
set(language_name_de German)
set(language_name_fr French)
set(language_name_it Italian)
set(language_ids_en "0x09, 0x01 // LANG_ENGLISH, SUBLANG_ENGLISH_US: 1033")
set(language_ids_de "0x07, 0x01 // LANG_GERMAN, SUBLANG_GERMAN: 1031")
set(language_ids_fr "0x0c, 0x01 // LANG_FRENCH, SUBLANG_FRENCH: 1036")
set(language_ids_it "0x10, 0x01 // LANG_ITALIAN, SUBLANG_ITALIAN: 1040")
# Windows string tables in ascending language identifier.
set(resource_languages de en fr it)

set(first_id 104)
set(last_id 141)
set(usage_id 106)
# The lines that --help adds to the usage text: derived for POSIX in the same way.
set(more_usage_id 129)
math(EXPR message_count "${last_id} - ${first_id} + 1")
list(LENGTH catalogue_languages language_count)

# Splits `text` at its line feeds; sets `<prefix>_count` and `<prefix>_<n>` (n from 0) in the
# caller's scope, each piece without its line feed.
function(split_lines text prefix)
  set(count 0)
  while(1)
    string(FIND "${text}" "\n" newline)
    if(newline EQUAL -1)
      set(${prefix}_${count} "${text}" PARENT_SCOPE)
      math(EXPR count "${count} + 1")
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${newline} piece)
    set(${prefix}_${count} "${piece}" PARENT_SCOPE)
    math(EXPR count "${count} + 1")
    math(EXPR rest "${newline} + 1")
    string(SUBSTRING "${text}" ${rest} -1 text)
  endwhile()
  set(${prefix}_count ${count} PARENT_SCOPE)
endfunction()

# Reads <CATALOGUE_DIR>/<language>.txt and sets message_<language>_<id> for every id.
function(read_catalogue language)
  set(file "${CATALOGUE_DIR}/${language}.txt")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file}: missing")
  endif()
  file(READ "${file}" content)
  string(ASCII 239 187 191 byte_order_mark)
  string(FIND "${content}" "${byte_order_mark}" mark_at)
  if(mark_at EQUAL 0)
    string(SUBSTRING "${content}" 3 -1 content)
  endif()
  string(REPLACE "\r\n" "\n" content "${content}")
  split_lines("${content}" line)

  set(seen_ids "")
  set(id "")
  # One pass more than there are lines closes the last message.
  foreach(index RANGE 0 ${line_count})
    if(index EQUAL line_count)
      set(at_end TRUE)
      set(stripped "")
    else()
      set(at_end FALSE)
      string(STRIP "${line_${index}}" stripped)
    endif()
    math(EXPR line_number "${index} + 1")
    set(where "${file}:${line_number}")

    if(at_end OR stripped MATCHES "^@")
      # Close the message before.
      if(NOT id STREQUAL "")
        if(text_lines EQUAL 0)
          message(FATAL_ERROR "${file}: message ${id} has no |text| lines")
        elseif(text STREQUAL "")
          message(FATAL_ERROR "${file}: message ${id} is empty")
        endif()
        set(message_${language}_${id} "${text}" PARENT_SCOPE)
      endif()
      if(at_end)
        break()
      elseif(NOT stripped MATCHES "^@([1-9][0-9]*)$")
        message(FATAL_ERROR "${where}: a message starts with @ and its id, e.g. @104")
      endif()
      set(id ${CMAKE_MATCH_1})
      if(id LESS first_id OR id GREATER last_id)
        message(FATAL_ERROR "${where}: message id ${id} is outside ${first_id} to ${last_id}")
      elseif(id IN_LIST seen_ids)
        message(FATAL_ERROR "${where}: message ${id} appears twice")
      endif()
      list(APPEND seen_ids ${id})
      set(text "")
      set(text_lines 0)
    elseif(stripped STREQUAL "" OR stripped MATCHES "^#")
      continue()
    elseif(stripped MATCHES "^\\|.*\\|$")
      if(id STREQUAL "")
        message(FATAL_ERROR "${where}: text before the first @<id> line")
      endif()
      string(LENGTH "${stripped}" length)
      math(EXPR text_length "${length} - 2")
      string(SUBSTRING "${stripped}" 1 ${text_length} text_line)
      if(text_line MATCHES "[\t\r]")
        message(FATAL_ERROR "${where}: tabs and carriage returns are not allowed in a text")
      endif()
      if(text_lines GREATER 0)
        string(APPEND text "\n")
      endif()
      string(APPEND text "${text_line}")
      math(EXPR text_lines "${text_lines} + 1")
    else()
      message(FATAL_ERROR "${where}: expected @<id>, |text|, a # comment or an empty line")
    endif()
  endforeach()

  foreach(wanted RANGE ${first_id} ${last_id})
    if(NOT wanted IN_LIST seen_ids)
      message(FATAL_ERROR "${file}: message ${wanted} is missing")
    endif()
  endforeach()
endfunction()

# The usage text as the POSIX build shows it: the program is "tallyroot", both in the syntax line
# ("Tallyroot.exe") and at the start of the example lines ("Tallyroot "), and every switch, a "/"
# and a letter at the start of a line or after a blank or "[", is written with "-".
function(posix_usage_text text out)
  string(REPLACE "Tallyroot.exe" "tallyroot" text "${text}")
  # A line feed in front lets the first line be handled like every other.
  set(text "\n${text}")
  string(REPLACE "\nTallyroot " "\ntallyroot " text "${text}")
  string(REGEX REPLACE "([\n [])/([A-Za-z])" "\\1-\\2" text "${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# `text` as a sequence of C++ u"..." literals, one per line of the text, each line on a source
# line of its own after `indent`.
function(cxx_literals text indent out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  # "??" could start a trigraph in older language modes.
  string(REPLACE "?" "\\?" text "${text}")
  split_lines("${text}" piece)
  set(result "")
  math(EXPR last "${piece_count} - 1")
  foreach(index RANGE 0 ${last})
    set(piece "${piece_${index}}")
    if(index LESS last)
      string(APPEND piece "\\n")
    elseif(piece STREQUAL "" AND index GREATER 0)
      # The text ends with a line feed: the previous literal already holds it.
      break()
    endif()
    if(NOT result STREQUAL "")
      string(APPEND result "\n${indent}")
    endif()
    string(APPEND result "u\"${piece}\"")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# `text` as one resource-script string literal followed by the null character that the entry
# stores with it.
function(rc_literal text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\"\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\\0\"" PARENT_SCOPE)
endfunction()

foreach(language IN LISTS catalogue_languages)
  read_catalogue(${language})
endforeach()

set(header "// Generated by cmake/GenerateCatalogue.cmake from resources/catalogue; do not edit.\n")

# The POSIX table.
set(cc "${header}")
string(APPEND cc
  "// The message catalogue compiled into the POSIX build: kCatalogue[language][id - ${first_id}],\n"
  "// languages in the order English, German, French, Italian.\n\n"
  "namespace Tallyroot::platform {\n\n"
  "extern const char16_t* const kCatalogue[${language_count}][${message_count}];\n\n"
  "const char16_t* const kCatalogue[${language_count}][${message_count}] = {\n")
foreach(language IN LISTS catalogue_languages)
  string(APPEND cc "    // ${language_name_${language}}\n    {\n")
  foreach(id RANGE ${first_id} ${last_id})
    set(text "${message_${language}_${id}}")
    if(id EQUAL usage_id OR id EQUAL more_usage_id)
      posix_usage_text("${text}" text)
    endif()
    cxx_literals("${text}" "        " literals)
    string(APPEND cc "        // ${id}\n        ${literals},\n")
  endforeach()
  string(APPEND cc "    },\n")
endforeach()
string(APPEND cc "};\n\n}  // namespace Tallyroot::platform\n")

# The Windows string tables.
set(rc "${header}")
string(APPEND rc
  "// The message string tables, included by resources/tallyroot.rc. Every entry stores its text\n"
  "// followed by a null character that the entry's count includes, so the text can be used in\n"
  "// place. The language is given per table, so the including script's own LANGUAGE setting\n"
  "// is left as it was.\n"
  "#pragma code_page(65001)\n")
foreach(language IN LISTS resource_languages)
  string(APPEND rc "\nSTRINGTABLE\nLANGUAGE ${language_ids_${language}}\nBEGIN\n")
  foreach(id RANGE ${first_id} ${last_id})
    rc_literal("${message_${language}_${id}}" literal)
    string(APPEND rc "  ${id}, ${literal}\n")
  endforeach()
  string(APPEND rc "END\n")
endforeach()

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
file(WRITE "${OUTPUT_DIR}/catalogue_table.cc" "${cc}")
file(WRITE "${OUTPUT_DIR}/catalogue_strings.rc" "${rc}")

# Writes the manual page of a command from what it prints for --help:
#   cmake -DPROGRAM=path -DNAME=name -DSUMMARY=text [-DCOMMANDS=ON]
#         -DOUTPUT=name.1.gz -P man_page.cmake
# The first line of the help is the synopsis, the rest the description, as
# it stands. With COMMANDS, the help's lines "  WORD  text" name the
# command's subcommands, and each one's own --help is a section of its own.
cmake_minimum_required(VERSION 3.20)

function(run_program out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text kept as it stands in roff: backslashes and minus signs escaped, and
# a line that starts with a control character made a text line.
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A help text's usage line without "usage: " and the text after it, both
# ready for roff.
function(split_help help usage_out rest_out)
  string(REGEX MATCH "^usage: [^\n]*" usage "${help}")
  string(REGEX REPLACE "^usage: " "" usage "${usage}")
  string(REGEX REPLACE "^usage: [^\n]*\n\n?" "" rest "${help}")
  roff_text(usage "${usage}")
  roff_text(rest "${rest}")
  set(${usage_out} "${usage}" PARENT_SCOPE)
  set(${rest_out} "${rest}" PARENT_SCOPE)
endfunction()

run_program(help --help)
run_program(version --version)
string(STRIP "${version}" version)
string(TOUPPER "${NAME}" title)
roff_text(summary "${SUMMARY}")
split_help("${help}" usage description)
string(CONCAT page ".TH ${title} 1 \"\" \"${version}\" \"User Commands\"\n"
            ".SH NAME\n${NAME} \\- ${summary}\n"
            ".SH SYNOPSIS\n.nf\n${usage}\n.fi\n"
            ".SH DESCRIPTION\n.nf\n${description}.fi\n")
if(COMMANDS)
  string(APPEND page ".SH COMMANDS\n")
  string(REGEX MATCHALL "\n  [a-z]+  " lines "${help}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" command)
    run_program(command_help ${command} --help)
    split_help("${command_help}" usage text)
    string(APPEND page ".SS ${command}\n.nf\n${usage}\n\n${text}.fi\n")
  endforeach()
endif()

get_filename_component(page_file "${OUTPUT}" NAME_WLE)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(WRITE "${folder}/${page_file}" "${page}")
# Debian's pages are compressed, without a time stamp.
execute_process(COMMAND gzip -9nf "${folder}/${page_file}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${folder}/${page_file} failed (${status})")
endif()

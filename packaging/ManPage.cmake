# Writes the manual page of a command-line program from its --help text (usage line,
# description, "Options:"), with the roff sections of EXTRA after them:
#   cmake -DPROGRAM=path/to/meridosa-cli -DNAME=meridosa-cli -DSUMMARY="..." -DVERSION=x.y.z
#         -DEXTRA=meridosa-cli.extra -DOUT=meridosa-cli.1 -P ManPage.cmake
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help ended with ${status}")
endif()
file(READ "${EXTRA}" extra)
string(TOUPPER "${NAME}" title)

# roff: backslashes doubled, a line starting with "." or "'" protected.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")

# Usage line, description with the commands, options: each its own section.
# The usage line names the program by the path it ran from: the manual names it by its name.
string(FIND "${help}" "\n" usage_end)
string(SUBSTRING "${help}" 0 ${usage_end} usage)
string(REGEX REPLACE "^Usage: [^ ]*${NAME}" "${NAME}" usage "${usage}")
string(FIND "${help}" "\nOptions:\n" options_at)
math(EXPR description_at "${usage_end} + 1")
math(EXPR description_length "${options_at} - ${description_at}")
string(SUBSTRING "${help}" ${description_at} ${description_length} description)
math(EXPR options_text_at "${options_at} + 10")
string(SUBSTRING "${help}" ${options_text_at} -1 options)

file(WRITE "${OUT}" ".TH ${title} 1 \"\" \"MERIDOSA ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH SYNOPSIS
.nf
${usage}
.fi
.SH DESCRIPTION
.nf
${description}
.fi
.SH OPTIONS
.nf
${options}
.fi
${extra}")

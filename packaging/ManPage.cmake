# Writes the manual page of meridosa-cli from its --help text:
#   cmake -DCLI=path/to/meridosa-cli -DVERSION=x.y.z -DOUT=meridosa-cli.1 -P ManPage.cmake
execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} --help ended with ${status}")
endif()

# roff: backslashes doubled, a line starting with "." or "'" protected.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")

# Usage line, description with the commands, options: each its own section.
# The usage line names the program by the path it ran from: the manual names it by its name.
string(FIND "${help}" "\n" usage_end)
string(SUBSTRING "${help}" 0 ${usage_end} usage)
string(REGEX REPLACE "^Usage: [^ ]*meridosa-cli" "meridosa-cli" usage "${usage}")
string(FIND "${help}" "\nOptions:\n" options_at)
math(EXPR description_at "${usage_end} + 1")
math(EXPR description_length "${options_at} - ${description_at}")
string(SUBSTRING "${help}" ${description_at} ${description_length} description)
math(EXPR options_text_at "${options_at} + 10")
string(SUBSTRING "${help}" ${options_text_at} -1 options)

file(WRITE "${OUT}" ".TH MERIDOSA-CLI 1 \"\" \"MERIDOSA ${VERSION}\" \"User Commands\"
.SH NAME
meridosa-cli \\- set up VK-M260 receipt printers from the command line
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
.SH FILES
.TP
.I MERIDOSA.ini
settings of the program folder (MERIDOSA_HOME when set), read for the serial link
.TP
.I meridosa-site.ini
the installation's management start option and the hashes of its access codes
.SH SEE ALSO
.BR vkm260-sim (1)
is not documented here; run it with \\-\\-help.
")

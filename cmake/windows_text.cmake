# Copies a text file with Windows line ends (CR LF), for the Windows packages.
#
#   cmake -DINPUT=<file> -DOUTPUT=<file> -P windows_text.cmake
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")

#!/usr/bin/env bash
# Prints a channel list with the 28 channels that the window offers before
# canali.txt is read (the last one empty), one a line, with CR LF.
set -euo pipefail
channels=("SKYCinema 1" "SKYCinema 2" "SKYCinema 3" "SKY Autore" "SKY 16:9" "SKY Max" "Universal"
  "Prima Fila 1" "Prima Fila 10" "Fox" "RAI1" "RAI2" "RAI3" "R4 DTT" "C5 DTT" "I1 DTT" "La7"
  "RaiNettunoSat1" "RaiNettunoSat2" "Fox" "Discovery" "Discovery Civil." "Discovery Sci"
  "Discovery Travel" "Italia Teen TV" "Rai Edu1" "RaiEdu2" "")
printf '%s\r\n' "${channels[@]}"

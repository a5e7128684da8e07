# Sourced by the screenshot scripts: the sample that the Linux window and the
# Windows window both show.
#
# sample_schedule
#   The sample schedule's stored values (name=value), for write_schedule
#   (schedule.sh) or wine_store_schedule (wine.sh); every other value stays
#   at the window's design value.
# write_sample_files DIR
#   The sample's side files in the working folder DIR: canali.txt with the
#   built-in channels (scripts/sample-channels.sh, which takes planora-tables
#   from PLANORA_BUILD) and memo.txt with two lines of notes.

sample_schedule=(
  attivazione3=-1 nomempg3=film tempstart3=21:30:00 tempstop3=23:00:00 Csceltacanale3=RAI1
  attivazione1=-1 nomempg1=auto tempstart1=06:30:00 tempstop1=07:15:00 Csceltacanale1="SKYCinema 1"
  attivazione11=-1 nomempg11=tg tempstart11=13:30:00 tempstop11=14:05:00 Csceltacanale11=RAI2
  attivazione12=-1 nomempg12=notte tempstart12=23:40:00 tempstop12=01:10:00 Csceltacanale12=La7
  attivazione7=-1 tempstart7=02:00:00
  attivazione8=-1 Edit1=batch_1.bat tempstart8=17:00:00
)

write_sample_files() {
  mkdir -p "$1"
  "$(dirname "${BASH_SOURCE[0]}")/../sample-channels.sh" >"$1/canali.txt"
  printf 'Film stasera su RAI1\r\nDocumentario domenica' >"$1/memo.txt"
}

; The installer's own texts in its two languages; NSIS's pages bring theirs.
; Kept to ASCII: ${U+00E8} is e with a grave accent, ${U+00F2} o, ${U+00EC} i and ${U+00E0} a with one.

LangString PlanoraFolderText ${LANG_ENGLISH} "Choose the viewer's folder, the one that holds Vidmora.exe. planora works in its subfolder ${SUBFOLDER}, from which it starts the viewer as ..\Vidmora.exe and where it keeps canali.txt and memo.txt; the programs go to ${PROGRAM_FOLDER}."
LangString PlanoraFolderText ${LANG_ITALIAN} "Scegli la cartella del visualizzatore, quella che contiene Vidmora.exe. planora lavora nella sua sottocartella ${SUBFOLDER}, da cui avvia il visualizzatore come ..\Vidmora.exe e dove tiene canali.txt e memo.txt; i programmi vanno in ${PROGRAM_FOLDER}."

LangString PlanoraFolderIsProgramFolder ${LANG_ENGLISH} "The viewer's folder cannot be the one that holds ${PROGRAM_FOLDER}: planora's working folder would be its program folder."
LangString PlanoraFolderIsProgramFolder ${LANG_ITALIAN} "La cartella del visualizzatore non pu${U+00F2} essere quella che contiene ${PROGRAM_FOLDER}: la cartella di lavoro di planora sarebbe quella dei programmi."

LangString PlanoraFolderLabel ${LANG_ENGLISH} "The viewer's folder"
LangString PlanoraFolderLabel ${LANG_ITALIAN} "Cartella del visualizzatore"

LangString PlanoraProgramDescription ${LANG_ENGLISH} "planora.exe, beeper.exe, planora-remote.exe (the schedule from a phone, allowed through Windows Firewall on private networks), the README, Start menu shortcuts and a sample canali.txt."
LangString PlanoraProgramDescription ${LANG_ITALIAN} "planora.exe, beeper.exe, planora-remote.exe (la programmazione dal telefono, ammesso da Windows Firewall sulle reti private), il README, collegamenti nel menu Start e un canali.txt di esempio."

LangString PlanoraStartupSection ${LANG_ENGLISH} "Start planora at log-on"
LangString PlanoraStartupSection ${LANG_ITALIAN} "Avvia planora all'accesso"

LangString PlanoraStartupDescription ${LANG_ENGLISH} "A shortcut in the Startup folder, which starts planora at every log-on."
LangString PlanoraStartupDescription ${LANG_ITALIAN} "Un collegamento nella cartella Esecuzione automatica, che avvia planora a ogni accesso."

LangString PlanoraRemoteStartupSection ${LANG_ENGLISH} "Start planora-remote at log-on"
LangString PlanoraRemoteStartupSection ${LANG_ITALIAN} "Avvia planora-remote all'accesso"

LangString PlanoraRemoteStartupDescription ${LANG_ENGLISH} "A shortcut in the Startup folder, which starts planora-remote minimized at every log-on, so that no other program can take its port and pass for it to a phone. $\"planora-remote login$\" in the Start menu then gives your login line."
LangString PlanoraRemoteStartupDescription ${LANG_ITALIAN} "Un collegamento nella cartella Esecuzione automatica, che avvia planora-remote ridotto a icona a ogni accesso, cos${U+00EC} che nessun altro programma possa prenderne la porta e farsi passare per lui con un telefono. $\"planora-remote login$\" nel menu Start d${U+00E0} poi la riga di accesso."

LangString PlanoraRunningInstall ${LANG_ENGLISH} "planora is running and cannot be replaced while it runs.$\r$\n$\r$\nEnd it with its Esci button, then choose Retry."
LangString PlanoraRunningInstall ${LANG_ITALIAN} "planora ${U+00E8} in esecuzione e non pu${U+00F2} essere sostituito mentre ${U+00E8} aperto.$\r$\n$\r$\nChiudilo con il pulsante Esci, poi scegli Riprova."

LangString PlanoraRunningUninstall ${LANG_ENGLISH} "planora is running and cannot be removed while it runs.$\r$\n$\r$\nEnd it with its Esci button, then choose Retry."
LangString PlanoraRunningUninstall ${LANG_ITALIAN} "planora ${U+00E8} in esecuzione e non pu${U+00F2} essere rimosso mentre ${U+00E8} aperto.$\r$\n$\r$\nChiudilo con il pulsante Esci, poi scegli Riprova."

LangString PlanoraRemoteRunningInstall ${LANG_ENGLISH} "planora-remote is running and cannot be replaced while it runs.$\r$\n$\r$\nEnd it (Ctrl+C in its window, or close the window), then choose Retry."
LangString PlanoraRemoteRunningInstall ${LANG_ITALIAN} "planora-remote ${U+00E8} in esecuzione e non pu${U+00F2} essere sostituito mentre ${U+00E8} aperto.$\r$\n$\r$\nChiudilo (Ctrl+C nella sua finestra, o chiudi la finestra), poi scegli Riprova."

LangString PlanoraRemoteRunningUninstall ${LANG_ENGLISH} "planora-remote is running and cannot be removed while it runs.$\r$\n$\r$\nEnd it (Ctrl+C in its window, or close the window), then choose Retry."
LangString PlanoraRemoteRunningUninstall ${LANG_ITALIAN} "planora-remote ${U+00E8} in esecuzione e non pu${U+00F2} essere rimosso mentre ${U+00E8} aperto.$\r$\n$\r$\nChiudilo (Ctrl+C nella sua finestra, o chiudi la finestra), poi scegli Riprova."

; navmeld's installer for Windows (NSIS 3, 64-bit Unicode, Modern UI): it
; installs what the zip holds for the user who runs it, without
; administrator rights: into a folder of that user's own (by default
; %LOCALAPPDATA%\Programs\navmeld), with a Start-menu folder, the .wpt file
; class, "Open with", meldpanel among Windows' default apps and an entry in
; Add/Remove Programs, all under HKEY_CURRENT_USER; nothing under Program
; Files or HKEY_LOCAL_MACHINE.
;
; It installs only into a new or empty folder, or over an earlier install
; of navmeld there, and then replaces only the files that install wrote.
; It records each file it writes (its name, size and time) in the entry of
; Add/Remove Programs; the uninstaller removes a file only when the record
; names it and it is still the file the installer wrote, so that files of
; the user's own are never lost, and says what it left.
;
; package/make_setup.cmake builds it:
;   makensis -DVERSION=1.0 -DVERSION_FOUR=1.0.0.0 -DPUBLISHER=... -DLICENSE_LINE=...
;            -DFOLDER=<the zip's folder, unpacked> -DFILES=<its list, see make_setup.cmake>
;            -DICON=meldpanel.ico -DOUTPUT_DIR=... -DOUTFILE=navmeld-1.0-setup.exe setup.nsi
;
; A silent install (setup.exe /S) takes the choices of the options page
; from its command line: /OPENWPT makes meldpanel open .wpt files even where
; another program opens them now, /PATH puts the folder on the user's PATH,
; /D=FOLDER (last) installs elsewhere. Its exit status is 2 when the folder
; cannot take the install.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS all
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include StrFunc.nsh
!include nsDialogs.nsh
!include WinMessages.nsh
!include "${FILES}"

${StrStr}
${UnStrStr}

!define CLASS "navmeld.waypoints"
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\navmeld"
; The record of the files the install wrote: a value for each, named after
; the file, holding its stamp (FileStamp).
!define FILES_KEY "${UNINSTALL_KEY}\Files"
!define START_MENU "$SMPROGRAMS\navmeld"
!define EXPLORER_CHOICE "Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.wpt\UserChoice"
; meldpanel among Windows' default apps.
!define APP_KEY "Software\navmeld\meldpanel"
!define CAPABILITIES "${APP_KEY}\Capabilities"
!define REGISTERED_APPS "Software\RegisteredApplications"
; What the uninstaller needs to put things back, kept in the entry of
; Add/Remove Programs: the outermost folder that the installer made (the
; program folder or one of its parents), the folder added to PATH, whether
; the installer made the PATH value, and the class that opened .wpt files
; before meldpanel.
!define RECORD_FOLDER "CreatedFolder"
!define RECORD_PATH_ENTRY "AddedToPath"
!define RECORD_PATH_CREATED "CreatedPath"
!define RECORD_WPT_CLASS "WptClassBefore"
!define HKCU_NUMBER 0x80000001

Name "navmeld ${VERSION}"
OutFile "${OUTPUT_DIR}/${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\navmeld"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "navmeld ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_FOUR}"
VIFileVersion "${VERSION_FOUR}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "navmeld setup: installs navmeld, meldpanel and wptview for the user who runs it"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "InternalName" "navmeld-setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${LICENSE_LINE}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "${OUTFILE}"
VIAddVersionKey /LANG=1033 "ProductName" "navmeld"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

Var OpenWpt        ; 1: .wpt files open with meldpanel
Var AddToPath      ; 1: the folder goes on the user's PATH
Var WptOwner       ; the class that opens .wpt files now, when not meldpanel's
Var WptChosen      ; 1: that class was chosen in Explorer's "Open with", "Always"
Var Earlier        ; 1: the program folder holds an earlier install, by its record
Var OpenWptBox
Var PathBox
Var InPlace        ; uninstaller: 1 when it runs as the program folder's uninstall.exe
Var OwnLeft        ; uninstaller: 1 when that stays in the folder until it has ended

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs navmeld ${VERSION} for you: meldpanel, the window in which you pick the Axis and the Allies waypoint file of a map and combine them; navmeld, which combines them; and wptview, which shows what a waypoint file holds.$\r$\n$\r$\nIt needs no administrator rights and changes nothing for other users. You can remove it again in Windows' list of installed apps.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${FOLDER}/LICENSE.txt"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
Page custom OptionsPage OptionsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start meldpanel"
!define MUI_FINISHPAGE_RUN_FUNCTION StartMeldpanel
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The stamp of the file $R0 that the record keeps: "SIZE HIGH LOW", its
; size and the time it was last written; empty when $R0 is no file. A file
; that someone changed after the installer wrote it has another stamp.
; Uses $R1 to $R5.
!macro FILE_STAMP_FUNCTION PREFIX
Function ${PREFIX}FileStamp
  StrCpy $R1 ""
  ${If} ${FileExists} "$R0"
  ${AndIfNot} ${FileExists} "$R0\*.*"
    ClearErrors
    GetFileTime "$R0" $R2 $R3
    FileOpen $R4 "$R0" r
    ${IfNot} ${Errors}
      FileSeek $R4 0 END $R5
      FileClose $R4
      StrCpy $R1 "$R5 $R2 $R3"
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro FILE_STAMP_FUNCTION ""
!insertmacro FILE_STAMP_FUNCTION "un."

; The class that opens .wpt files now, as Explorer decides it: a user's
; choice in "Open with" first, then the user's own classes, then the
; machine's. Empty when none does, or meldpanel does.
Function FindWptOwner
  StrCpy $WptChosen 0
  ReadRegStr $WptOwner HKCU "${EXPLORER_CHOICE}" "ProgId"
  ${If} $WptOwner != ""
    StrCpy $WptChosen 1
  ${Else}
    ReadRegStr $WptOwner HKCU "${CLASSES}\.wpt" ""
  ${EndIf}
  ${If} $WptOwner == ""
    ReadRegStr $WptOwner HKLM "${CLASSES}\.wpt" ""
  ${EndIf}
  ${If} $WptOwner == "${CLASS}"
  ${OrIf} $WptOwner == "Applications\meldpanel.exe"
    StrCpy $WptOwner ""
    StrCpy $WptChosen 0
  ${EndIf}
FunctionEnd

; $R9: why $INSTDIR cannot take the install, empty when it can. It can when
; it is new or empty, or when it is the folder of the install that the
; entry of Add/Remove Programs records (sets $Earlier). It cannot when it
; holds anything else, or when navmeld is installed in another folder.
Function CheckFolder
  StrCpy $R9 ""
  StrCpy $Earlier 0
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ClearErrors
  EnumRegValue $1 HKCU "${FILES_KEY}" 0
  ${If} $0 != ""
  ${AndIf} $0 == $INSTDIR
  ${AndIf} $1 != ""
    StrCpy $Earlier 1
    Return
  ${EndIf}
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ${If} $0 == $INSTDIR
      StrCpy $R9 "navmeld is installed in $0 by an earlier setup, which kept no record of its files: remove it in Windows' list of installed apps first."
    ${Else}
      StrCpy $R9 "navmeld is installed in $0: remove it in Windows' list of installed apps first, or install it there again."
    ${EndIf}
    Return
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR"
  ${AndIfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R9 "$INSTDIR is a file, not a folder: choose a new or an empty folder."
    Return
  ${EndIf}
  FindFirst $2 $3 "$INSTDIR\*.*"
  ${DoWhile} $3 != ""
    ${If} $3 != "."
    ${AndIf} $3 != ".."
      StrCpy $R9 "$INSTDIR holds files that navmeld did not install, such as $3: choose a new or an empty folder, so that none of them is replaced."
      ${ExitDo}
    ${EndIf}
    FindNext $2 $3
  ${Loop}
  FindClose $2
FunctionEnd

; $R9: why $INSTDIR cannot go on the PATH as it is named, empty when it
; can: a ";" would split it into two entries, and a "%" is read as the
; start of a variable's name.
Function CheckPathEntry
  StrCpy $R9 ""
  ${StrStr} $0 "$INSTDIR" ";"
  ${StrStr} $1 "$INSTDIR" "%"
  ${If} $0 != ""
  ${OrIf} $1 != ""
    StrCpy $R9 "The folder's name holds $\";$\" or $\"%$\", which a PATH entry cannot carry as it is: the folder is not put on your PATH. Start navmeld and wptview by their full names."
  ${EndIf}
FunctionEnd

; $0: where meldpanel starts, so that what it writes lands among the
; user's own files: the Documents folder, else the profile.
Function UserFolder
  StrCpy $0 "$DOCUMENTS"
  ${IfNot} ${FileExists} "$0\*.*"
    StrCpy $0 "$PROFILE"
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext current
  Call FindWptOwner
  ${If} $WptOwner == ""
    StrCpy $OpenWpt 1
  ${Else}
    StrCpy $OpenWpt 0
  ${EndIf}
  StrCpy $AddToPath 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/OPENWPT" $1
  ${IfNot} ${Errors}
    StrCpy $OpenWpt 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  ${IfNot} ${Errors}
    StrCpy $AddToPath 1
  ${EndIf}
  ${If} ${Silent}
    Call CheckFolder
    ${If} $R9 != ""
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function DirectoryPageLeave
  Call CheckFolder
  ${If} $R9 != ""
    MessageBox MB_ICONEXCLAMATION|MB_OK "$R9"
    Abort
  ${EndIf}
FunctionEnd

Function OptionsPage
  !insertmacro MUI_HEADER_TEXT "Choose options" "Choose how Windows starts the programs."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "&Open .wpt files with meldpanel"
  Pop $OpenWptBox
  ${NSD_SetState} $OpenWptBox $OpenWpt
  ${If} $WptOwner == ""
    StrCpy $1 "A double-click on a .wpt file then opens meldpanel with the file chosen."
  ${Else}
    ; The class by its name for people, where it has one.
    ReadRegStr $2 HKCU "${CLASSES}\$WptOwner" ""
    ${If} $2 == ""
      ReadRegStr $2 HKLM "${CLASSES}\$WptOwner" ""
    ${EndIf}
    ${If} $2 == ""
      StrCpy $2 "$WptOwner"
    ${Else}
      StrCpy $2 "$2 ($WptOwner)"
    ${EndIf}
    StrCpy $1 ".wpt files are now opened by another program: $2. Tick this to have meldpanel open them instead."
    ${If} $WptChosen == 1
      StrCpy $1 "$1 Windows keeps a program chosen in $\"Open with$\" with $\"Always$\": choose meldpanel there to change it."
    ${EndIf}
  ${EndIf}
  ${NSD_CreateLabel} 12u 14u -12u 36u "$1 meldpanel is offered under $\"Open with$\" of .wpt files in any case."
  Pop $0
  ${NSD_CreateCheckbox} 0 58u 100% 12u "&Add the folder to my PATH, for navmeld and wptview in a command prompt"
  Pop $PathBox
  Call CheckPathEntry
  ${If} $R9 == ""
    ${NSD_SetState} $PathBox $AddToPath
  ${Else}
    StrCpy $AddToPath 0
    EnableWindow $PathBox 0
    ${NSD_CreateLabel} 12u 72u -12u 36u "$R9"
    Pop $0
  ${EndIf}
  ${NSD_SetFocus} $OpenWptBox
  nsDialogs::Show
FunctionEnd

Function OptionsPageLeave
  ${NSD_GetState} $OpenWptBox $OpenWpt
  ${NSD_GetState} $PathBox $AddToPath
FunctionEnd

Function StartMeldpanel
  Call UserFolder
  SetOutPath $0
  Exec '"$INSTDIR\meldpanel.exe"'
FunctionEnd

; The type ($1: 1 REG_SZ, 2 REG_EXPAND_SZ) and size in bytes ($2) of the
; user's PATH value, as it is stored; $0 is 0 when it is there, 2 when not.
!macro READ_PATH_TYPE
  System::Call 'advapi32::RegGetValueW(p ${HKCU_NUMBER}, w "Environment", w "Path", i 0x1000FFFF, *i .r1, p 0, *i .r2) i .r0'
!macroend

; Writes $0 as the user's PATH, of type $1, and tells the running programs.
!macro WRITE_PATH
  ${If} $1 == 1
    WriteRegStr HKCU "Environment" "Path" $0
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" $0
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

; Puts $INSTDIR at the end of the user's PATH unless it is on it already,
; and records what it did for the uninstaller.
Function AddFolderToPath
  Call CheckPathEntry
  ${If} $R9 != ""
    DetailPrint "$R9"
    Return
  ${EndIf}
  !insertmacro READ_PATH_TYPE
  ${If} $0 == 2
    StrCpy $0 "$INSTDIR"
    StrCpy $1 2
    !insertmacro WRITE_PATH
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "${RECORD_PATH_CREATED}" 1
  ${ElseIf} $0 == 0
  ${AndIf} $1 >= 1
  ${AndIf} $1 <= 2
    ; NSIS strings hold NSIS_MAX_STRLEN characters: a longer PATH would be
    ; cut by reading it, so it is left as it is.
    StrLen $3 "$INSTDIR"
    IntOp $4 $2 / 2
    IntOp $4 $4 + $3
    ${If} $4 >= ${NSIS_MAX_STRLEN}
      DetailPrint "Your PATH is too long for setup to change: add $INSTDIR to it yourself."
      Return
    ${EndIf}
    ReadRegStr $0 HKCU "Environment" "Path"
    ${StrStr} $3 ";$0;" ";$INSTDIR;"
    ${StrStr} $4 ";$0;" ";$INSTDIR\;"
    ${If} $3 != ""
    ${OrIf} $4 != ""
      DetailPrint "$INSTDIR is on your PATH already."
      Return
    ${EndIf}
    ${If} $0 == ""
      StrCpy $0 "$INSTDIR"
    ${Else}
      StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
    !insertmacro WRITE_PATH
  ${Else}
    DetailPrint "Your PATH could not be read as text: add $INSTDIR to it yourself."
    Return
  ${EndIf}
  WriteRegStr HKCU "${UNINSTALL_KEY}" "${RECORD_PATH_ENTRY}" "$INSTDIR"
  DetailPrint "Added $INSTDIR to your PATH."
FunctionEnd

; $0: the outermost of $INSTDIR and its parents that is not there yet;
; empty when $INSTDIR is.
Function FindNewFolder
  StrCpy $0 ""
  StrCpy $1 "$INSTDIR"
  ${Do}
    ${If} ${FileExists} "$1\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $0 $1
    ${GetParent} $1 $1
  ${LoopUntil} $1 == ""
FunctionEnd

; $R1: 1 when the file $R0 of the program folder may be written: it is not
; there, or it is the one that the earlier install recorded, unchanged
; since. Else the file stays as it is, and out of the record.
Function MayWrite
  StrCpy $R1 1
  ${IfNot} ${FileExists} "$INSTDIR\$R0"
    Return
  ${EndIf}
  ReadRegStr $R6 HKCU "${FILES_KEY}" "$R0"
  Push $R0
  StrCpy $R0 "$INSTDIR\$R0"
  Call FileStamp
  Pop $R0
  ${If} $Earlier == 1
  ${AndIf} $R6 != ""
  ${AndIf} $R6 == $R1
    StrCpy $R1 1
  ${Else}
    StrCpy $R1 0
    DeleteRegValue HKCU "${FILES_KEY}" "$R0"
    DetailPrint "Kept $R0: it is not the file that the earlier install wrote."
  ${EndIf}
FunctionEnd

; Records the file $R0 of the program folder, as it is now.
Function RecordFile
  Push $R0
  StrCpy $R0 "$INSTDIR\$R0"
  Call FileStamp
  Pop $R0
  WriteRegStr HKCU "${FILES_KEY}" "$R0" $R1
FunctionEnd

; One file of the zip (make_setup.cmake lists them in INSTALL_FILES).
!macro INSTALL_FILE NAME SOURCE
  StrCpy $R0 "${NAME}"
  Call MayWrite
  ${If} $R1 == 1
    File "${SOURCE}"
    StrCpy $R0 "${NAME}"
    Call RecordFile
  ${EndIf}
!macroend

Section "navmeld" SectionPrograms
  Call CheckFolder
  ${If} $R9 != ""
    SetErrorLevel 2
    Abort "$R9"
  ${EndIf}
  Call FindNewFolder
  ${If} $0 != ""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "${RECORD_FOLDER}" $0
  ${EndIf}
  SetOutPath "$INSTDIR"
  !insertmacro INSTALL_FILES
  StrCpy $R0 "uninstall.exe"
  Call MayWrite
  ${If} $R1 == 1
    WriteUninstaller "$INSTDIR\uninstall.exe"
    StrCpy $R0 "uninstall.exe"
    Call RecordFile
  ${EndIf}

  ; The shortcut's working folder is where meldpanel lists waypoint files
  ; and navmeld writes the result: the user's, not the program folder.
  Call UserFolder
  SetOutPath $0
  CreateDirectory "${START_MENU}"
  CreateShortCut "${START_MENU}\meldpanel.lnk" "$INSTDIR\meldpanel.exe" "" "$INSTDIR\meldpanel.exe" 0 SW_SHOWNORMAL \
    "" "Combine the Axis and the Allies waypoint file of a map"
  CreateShortCut "${START_MENU}\README.lnk" "$INSTDIR\README.txt" "" "" 0 SW_SHOWNORMAL \
    "" "How to use navmeld, meldpanel and wptview"

  ; The file class: opened with meldpanel, which chooses the file; its
  ; picture shown by wptview.
  WriteRegStr HKCU "${CLASSES}\${CLASS}" "" "Waypoint file"
  WriteRegStr HKCU "${CLASSES}\${CLASS}\DefaultIcon" "" '"$INSTDIR\meldpanel.exe",0'
  WriteRegStr HKCU "${CLASSES}\${CLASS}\shell\open\command" "" '"$INSTDIR\meldpanel.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\${CLASS}\shell\viewpicture" "" "View picture"
  WriteRegStr HKCU "${CLASSES}\${CLASS}\shell\viewpicture\command" "" '"$INSTDIR\wptview.exe" --show "%1"'
  ; "Open with" lists the class and the program for .wpt files.
  WriteRegNone HKCU "${CLASSES}\.wpt\OpenWithProgids" "${CLASS}"
  WriteRegStr HKCU "${CLASSES}\Applications\meldpanel.exe" "FriendlyAppName" "meldpanel"
  WriteRegStr HKCU "${CLASSES}\Applications\meldpanel.exe\DefaultIcon" "" '"$INSTDIR\meldpanel.exe",0'
  WriteRegStr HKCU "${CLASSES}\Applications\meldpanel.exe\SupportedTypes" ".wpt" ""
  WriteRegStr HKCU "${CLASSES}\Applications\meldpanel.exe\shell\open\command" "" '"$INSTDIR\meldpanel.exe" "%1"'
  ${If} $OpenWpt == 1
    ReadRegStr $0 HKCU "${CLASSES}\.wpt" ""
    ${If} $0 != ""
    ${AndIf} $0 != "${CLASS}"
      WriteRegStr HKCU "${UNINSTALL_KEY}" "${RECORD_WPT_CLASS}" $0
    ${EndIf}
    WriteRegStr HKCU "${CLASSES}\.wpt" "" "${CLASS}"
  ${EndIf}
  ; Windows' Default apps offers meldpanel for .wpt files through its
  ; capabilities.
  WriteRegStr HKCU "${CAPABILITIES}" "ApplicationName" "meldpanel"
  WriteRegStr HKCU "${CAPABILITIES}" "ApplicationDescription" "Combines the Axis and the Allies waypoint file of a map"
  WriteRegStr HKCU "${CAPABILITIES}\FileAssociations" ".wpt" "${CLASS}"
  WriteRegStr HKCU "${REGISTERED_APPS}" "meldpanel" "${CAPABILITIES}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED

  ; The entry of Add/Remove Programs. The uninstaller runs in place, and
  ; finds its folder by its own location.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "navmeld"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\meldpanel.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; YYYYMMDD, the local date.
  System::Call '*(&i2, &i2, &i2, &i2, &i2, &i2, &i2, &i2) p .r1'
  System::Call 'kernel32::GetLocalTime(p r1)'
  System::Call '*$1(&i2 .r2, &i2 .r3, &i2, &i2 .r4)'
  System::Free $1
  IntFmt $3 "%02u" $3
  IntFmt $4 "%02u" $4
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallDate" "$2$3$4"
  SectionGetSize ${SectionPrograms} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'

  ${If} $AddToPath == 1
    Call AddFolderToPath
  ${EndIf}
SectionEnd

; The uninstaller does its work in the process that Add/Remove Programs
; (or a deployment tool) started and waits for, so that its exit status
; tells how it went: 0 when all that the install wrote is gone, 2 when it
; removed nothing, or not all (it can then run again), 1 when the user
; cancelled. Only its own program file and the then empty folder are left
; to uninstall_cleanup.exe, which deletes them once this has ended.
Function un.onInit
  SetShellVarContext current
  ; The program folder is where this runs, as the folder's uninstall.exe
  ; (Add/Remove Programs starts it so, with _?=), or else the one that NSIS
  ; started its own copy for: never a name that a command interpreter read.
  StrCpy $InPlace 0
  StrCpy $OwnLeft 0
  ${If} $EXEFILE == "uninstall.exe"
    StrCpy $INSTDIR $EXEDIR
    StrCpy $InPlace 1
  ${EndIf}
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ClearErrors
  EnumRegValue $1 HKCU "${FILES_KEY}" 0
  ${If} $0 != $INSTDIR
  ${OrIf} $1 == ""
    MessageBox MB_ICONSTOP|MB_OK "$INSTDIR holds no install of navmeld that this uninstaller can remove." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

; $9: 1 when the recorded name $R7 names a file of the program folder
; itself, not one elsewhere or a stream.
Function un.PlainName
  StrCpy $9 1
  ${UnStrStr} $8 $R7 "\"
  ${If} $8 == ""
    ${UnStrStr} $8 $R7 "/"
  ${EndIf}
  ${If} $8 == ""
    ${UnStrStr} $8 $R7 ":"
  ${EndIf}
  ${If} $8 != ""
  ${OrIf} $R7 == ".."
    StrCpy $9 0
  ${EndIf}
FunctionEnd

; $R9: the first file of the record, still as the installer wrote it, that
; cannot be removed now (a program of it runs, or something holds it
; open): it cannot be opened for writing by this program alone. Empty when
; there is none. The uninstaller itself is left out.
Function un.FindFileInUse
  StrCpy $R9 ""
  StrCpy $R8 0
  ${Do}
    ClearErrors
    EnumRegValue $R7 HKCU "${FILES_KEY}" $R8
    ${If} $R7 == ""
      ${ExitDo}
    ${EndIf}
    IntOp $R8 $R8 + 1
    Call un.PlainName
    ${If} $R7 != "uninstall.exe"
    ${AndIf} $9 == 1
      ReadRegStr $R6 HKCU "${FILES_KEY}" $R7
      StrCpy $R0 "$INSTDIR\$R7"
      Call un.FileStamp
      ${If} $R1 != ""
      ${AndIf} $R1 == $R6
        System::Call 'kernel32::CreateFileW(w R0, i 0x40000000, i 0, p 0, i 3, i 0, p 0) p .r0'
        ${If} $0 == -1
          StrCpy $R9 $R7
          ${ExitDo}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
      ${EndIf}
    ${EndIf}
  ${Loop}
FunctionEnd

; Deletes each file of the record that is still as the installer wrote it,
; but for the uninstaller itself; $R9: the first that could not be
; deleted, empty when none.
Function un.RemoveRecordedFiles
  StrCpy $R9 ""
  StrCpy $R8 0
  ${Do}
    ClearErrors
    EnumRegValue $R7 HKCU "${FILES_KEY}" $R8
    ${If} $R7 == ""
      ${ExitDo}
    ${EndIf}
    IntOp $R8 $R8 + 1
    Call un.PlainName
    ${If} $R7 != "uninstall.exe"
    ${AndIf} $9 == 1
      ReadRegStr $R6 HKCU "${FILES_KEY}" $R7
      StrCpy $R0 "$INSTDIR\$R7"
      Call un.FileStamp
      ${If} $R1 != ""
      ${AndIf} $R1 == $R6
        ClearErrors
        Delete "$R0"
        ${If} ${Errors}
          StrCpy $R9 $R7
          ${ExitDo}
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${Loop}
FunctionEnd

; $R7: the names of what is left in $INSTDIR, the first ten of them, but
; for the uninstaller that its copy deletes.
Function un.ListLeft
  StrCpy $R7 ""
  StrCpy $R6 0
  FindFirst $0 $1 "$INSTDIR\*.*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
    ${AndIfNot} "$OwnLeft$1" == "1uninstall.exe"
      IntOp $R6 $R6 + 1
      ${If} $R6 > 10
        StrCpy $R7 "$R7, …"
        ${ExitDo}
      ${ElseIf} $R7 == ""
        StrCpy $R7 $1
      ${Else}
        StrCpy $R7 "$R7, $1"
      ${EndIf}
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
FunctionEnd

; This running program ($EXEPATH), which NSIS holds open, and the folders
; from $R4 outwards up to the one $R8 characters long: Windows deletes none
; of them while this runs. They are handed, by handles that name them for
; good, to uninstall_cleanup.exe, written into a file of %TEMP% that goes
; when it ends; it deletes them once this process has ended, each folder
; only when it is empty. $R9: 1 when it runs.
Function un.HandOnOwnProgram
  StrCpy $R9 0
  ; An inheritable SECURITY_ATTRIBUTES.
  System::Call '*(i 24, i 0, p 0, i 1, i 0) p .r9'
  ; Each opened for FILE_READ_ATTRIBUTES alone, which any sharing allows:
  ; the program file, then the folders, innermost first ($R2: their
  ; handles, each followed by a blank).
  System::Call 'kernel32::CreateFileW(w "$EXEPATH", i 0x80, i 7, p r9, i 3, i 0, p 0) p .r5'
  StrCpy $R2 ""
  ${Do}
    System::Call 'kernel32::CreateFileW(w R4, i 0x80, i 7, p r9, i 3, i 0x02000000, p 0) p .r0'
    ${If} $0 == -1
      ${ExitDo}
    ${EndIf}
    StrCpy $R2 "$R2$0 "
    StrLen $1 $R4
    ${If} $1 <= $R8
      ${ExitDo}
    ${EndIf}
    ${GetParent} $R4 $R4
  ${Loop}
  GetTempFileName $R3
  File "/oname=$R3" "${CLEANUP}"
  ; GENERIC_READ | DELETE, FILE_FLAG_DELETE_ON_CLOSE.
  System::Call 'kernel32::CreateFileW(w R3, i 0x80010000, i 5, p r9, i 3, i 0x04000000, p 0) p .r6'
  ${If} $5 == -1
  ${OrIf} $6 == -1
    Delete $R3
    DetailPrint "Kept $EXEFILE: it could not be handed on for deleting."
  ${Else}
    System::Call 'kernel32::GetCurrentProcess() p .r1'
    System::Call 'kernel32::DuplicateHandle(p r1, p r1, p r1, *p .r7, i 0x100000, i 1, i 0) i'  ; SYNCHRONIZE
    System::Alloc 104  ; STARTUPINFOW
    Pop $3
    System::Call '*$3(i 104)'
    System::Call '*(p, p, i, i) p .r4'  ; PROCESS_INFORMATION
    System::Call 'kernel32::CreateProcessW(w R3, w `"$R3" $7 $5 $R2`, p 0, p 0, i 1, i 0, p 0, w "$TEMP", p r3, p r4) i .r0'
    ${If} $0 != 0
      StrCpy $R9 1
      System::Call '*$4(p .r1, p .r2)'
      System::Call 'kernel32::CloseHandle(p r1)'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${Else}
      DetailPrint "Kept $EXEFILE: the program that deletes it could not start."
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r7)'
    System::Free $3
    System::Free $4
  ${EndIf}
  System::Call 'kernel32::CloseHandle(p r6)'
  System::Call 'kernel32::CloseHandle(p r5)'
  ${DoWhile} $R2 != ""
    IntOp $0 $R2 + 0
    System::Call 'kernel32::CloseHandle(p r0)'
    ${UnStrStr} $R2 $R2 " "
    StrCpy $R2 $R2 "" 1
  ${Loop}
  System::Free $9
FunctionEnd

; The program folder's uninstall.exe, which this runs as, where it is still
; the file the installer wrote: handed on with the folder and the parents
; that the installer made. Sets $OwnLeft.
Function un.RemoveOwnProgram
  StrCpy $OwnLeft 0
  ReadRegStr $R6 HKCU "${FILES_KEY}" "uninstall.exe"
  StrCpy $R0 "$EXEPATH"
  Call un.FileStamp
  ${If} $R1 != $R6
    DetailPrint "Kept uninstall.exe: it is not the file that the installer wrote."
    Return
  ${EndIf}
  ReadRegStr $R7 HKCU "${UNINSTALL_KEY}" "${RECORD_FOLDER}"
  StrLen $R8 $R7
  StrCpy $0 "$INSTDIR" $R8
  ${If} $R7 == ""
  ${OrIf} $0 != $R7
    StrLen $R8 "$INSTDIR"
  ${EndIf}
  StrCpy $R4 "$INSTDIR"
  Call un.HandOnOwnProgram
  StrCpy $OwnLeft $R9
FunctionEnd

; Takes `entry` ($R0) out of the PATH value $0: once, wherever it stands.
Function un.RemovePathEntry
  ${If} $0 == $R0
    StrCpy $0 ""
    Return
  ${EndIf}
  StrCpy $5 ";$0;"
  ${UnStrStr} $6 $5 ";$R0;"
  ${If} $6 == ""
    Return
  ${EndIf}
  StrLen $7 $5
  StrLen $8 $6
  IntOp $7 $7 - $8
  StrLen $8 ";$R0;"
  StrCpy $9 $5 $7
  StrCpy $6 $6 "" $8
  StrCpy $5 "$9;$6"
  StrCpy $5 $5 -1 1
  StrCpy $0 $5
FunctionEnd

; Removes the parents of $INSTDIR that the installer made, when they are
; empty, up to the outermost it recorded.
Function un.RemoveNewFolders
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "${RECORD_FOLDER}"
  StrLen $2 $0
  StrCpy $1 "$INSTDIR" $2
  ${If} $0 == ""
  ${OrIf} $1 != $0
    Return
  ${EndIf}
  StrCpy $1 "$INSTDIR"
  ${Do}
    StrLen $3 $1
    ${If} $3 <= $2
      ${ExitDo}
    ${EndIf}
    ${GetParent} $1 $1
    RMDir $1
  ${Loop}
FunctionEnd

Function un.RemoveFolderFromPath
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "${RECORD_PATH_ENTRY}"
  ${If} $R0 == ""
    Return
  ${EndIf}
  !insertmacro READ_PATH_TYPE
  ${If} $0 != 0
  ${OrIf} $1 < 1
  ${OrIf} $1 > 2
    Return
  ${EndIf}
  ; Read whole, and searched with a separator on either side.
  IntOp $2 $2 / 2
  IntOp $2 $2 + 2
  ${If} $2 > ${NSIS_MAX_STRLEN}
    DetailPrint "Your PATH is too long to change: take $R0 out of it yourself."
    Return
  ${EndIf}
  ReadRegStr $0 HKCU "Environment" "Path"
  StrLen $3 $0
  Call un.RemovePathEntry
  StrLen $4 $0
  ${If} $3 == $4
    Return
  ${EndIf}
  ReadRegDWORD $2 HKCU "${UNINSTALL_KEY}" "${RECORD_PATH_CREATED}"
  ${If} $0 == ""
  ${AndIf} $2 == 1
    DeleteRegValue HKCU "Environment" "Path"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${Else}
    !insertmacro WRITE_PATH
  ${EndIf}
  DetailPrint "Took $R0 out of your PATH."
FunctionEnd

Section "Uninstall"
  ; Out of the program folder, which no working folder may hold.
  SetOutPath "$TEMP"
  ; Nothing is removed while a program of the install runs: the files on
  ; either side of it would go, and the rest stay.
  retry:
  Call un.FindFileInUse
  ${If} $R9 != ""
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R9 in $INSTDIR is in use: close meldpanel, navmeld and wptview, then press Retry." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Abort "$R9 in $INSTDIR is in use: nothing was removed."
  ${EndIf}
  ; Should a program start meanwhile, nothing more is removed, so that the
  ; uninstaller can run again once it has ended.
  Call un.RemoveRecordedFiles
  ${If} $R9 != ""
    SetErrorLevel 2
    Abort "$R9 in $INSTDIR could not be deleted: nothing more was removed. Close it, then uninstall again."
  ${EndIf}

  Delete "${START_MENU}\meldpanel.lnk"
  Delete "${START_MENU}\README.lnk"
  RMDir "${START_MENU}"

  Call un.RemoveFolderFromPath

  ; Keys and values of other programs under .wpt stay.
  DeleteRegKey HKCU "${CLASSES}\${CLASS}"
  DeleteRegValue HKCU "${CLASSES}\.wpt\OpenWithProgids" "${CLASS}"
  DeleteRegKey /ifempty /ifnovalues HKCU "${CLASSES}\.wpt\OpenWithProgids"
  ReadRegStr $0 HKCU "${CLASSES}\.wpt" ""
  ${If} $0 == "${CLASS}"
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "${RECORD_WPT_CLASS}"
    ${If} $1 == ""
      DeleteRegValue HKCU "${CLASSES}\.wpt" ""
    ${Else}
      WriteRegStr HKCU "${CLASSES}\.wpt" "" $1
    ${EndIf}
  ${EndIf}
  DeleteRegKey /ifempty /ifnovalues HKCU "${CLASSES}\.wpt"
  DeleteRegKey HKCU "${CLASSES}\Applications\meldpanel.exe"
  DeleteRegKey /ifempty /ifnovalues HKCU "${CLASSES}\Applications"
  DeleteRegKey /ifempty /ifnovalues HKCU "${CLASSES}"
  DeleteRegValue HKCU "${REGISTERED_APPS}" "meldpanel"
  DeleteRegKey /ifempty /ifnovalues HKCU "${REGISTERED_APPS}"
  DeleteRegKey HKCU "${CAPABILITIES}"
  DeleteRegKey /ifempty /ifnovalues HKCU "${APP_KEY}"
  DeleteRegKey /ifempty /ifnovalues HKCU "Software\navmeld"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED

  ${If} $InPlace == 1
    Call un.RemoveOwnProgram
  ${Else}
    StrCpy $R0 "$INSTDIR\uninstall.exe"
    Call un.FileStamp
    ReadRegStr $R6 HKCU "${FILES_KEY}" "uninstall.exe"
    ${If} $R1 == $R6
      Delete "$INSTDIR\uninstall.exe"
    ${EndIf}
    ; Started without _?=, NSIS runs this from a copy in a folder of its
    ; own under %TEMP% (~nsuN.tmp), and leaves both: they go too.
    ${GetParent} "$EXEDIR" $0
    ${GetFileName} "$EXEDIR" $1
    StrCpy $1 $1 4
    ${If} $0 == $TEMP
    ${AndIf} $1 == "~nsu"
      StrCpy $R4 "$EXEDIR"
      StrLen $R8 "$EXEDIR"
      Call un.HandOnOwnProgram
    ${EndIf}
  ${EndIf}
  ${If} $OwnLeft == 0
    RMDir "$INSTDIR"
    Call un.RemoveNewFolders
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty /ifnovalues HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"

  ; What the user keeps, by name.
  Call un.ListLeft
  ${If} $R7 != ""
    MessageBox MB_ICONINFORMATION|MB_OK "Left in $INSTDIR: your files $R7" /SD IDOK
    DetailPrint "Left in $INSTDIR: your files $R7"
  ${EndIf}
SectionEnd

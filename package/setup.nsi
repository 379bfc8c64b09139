; navmeld's installer for Windows (NSIS 3, 64-bit Unicode, Modern UI): it
; installs what the zip holds for the user who runs it, without
; administrator rights: into a folder of that user's own (by default
; %LOCALAPPDATA%\Programs\navmeld), with a Start-menu folder, the .wpt file
; class, "Open with" and an entry in Add/Remove Programs, all under
; HKEY_CURRENT_USER; nothing under Program Files or HKEY_LOCAL_MACHINE.
; The uninstaller takes away exactly what the installer wrote.
;
; package/make_setup.cmake builds it:
;   makensis -DVERSION=1.0 -DVERSION_FOUR=1.0.0.0 -DPUBLISHER=... -DLICENSE_LINE=...
;            -DFOLDER=<the zip's folder, unpacked> -DFILES=<its list, see make_setup.cmake>
;            -DICON=meldpanel.ico -DOUTPUT_DIR=... -DOUTFILE=navmeld-1.0-setup.exe setup.nsi
;
; A silent install (setup.exe /S) takes the choices of the options page
; from its command line: /OPENWPT makes meldpanel open .wpt files even where
; another program opens them now, /PATH puts the folder on the user's PATH,
; /D=FOLDER (last) installs elsewhere.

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
!define START_MENU "$SMPROGRAMS\navmeld"
!define EXPLORER_CHOICE "Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.wpt\UserChoice"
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
Var OpenWptBox
Var PathBox

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs navmeld ${VERSION} for you: meldpanel, the window in which you pick the Axis and the Allies waypoint file of a map and combine them; navmeld, which combines them; and wptview, which shows what a waypoint file holds.$\r$\n$\r$\nIt needs no administrator rights and changes nothing for other users. You can remove it again in Windows' list of installed apps.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${FOLDER}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
Page custom OptionsPage OptionsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\meldpanel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start meldpanel"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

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
  ${NSD_SetState} $PathBox $AddToPath
  ${NSD_SetFocus} $OpenWptBox
  nsDialogs::Show
FunctionEnd

Function OptionsPageLeave
  ${NSD_GetState} $OpenWptBox $OpenWpt
  ${NSD_GetState} $PathBox $AddToPath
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

Section "navmeld" SectionPrograms
  Call FindNewFolder
  ${If} $0 != ""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "${RECORD_FOLDER}" $0
  ${EndIf}
  SetOutPath "$INSTDIR"
  !insertmacro INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"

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
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED

  ; The entry of Add/Remove Programs. The uninstaller runs in place and
  ; moves itself out of the folder (un.onInit).
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "navmeld"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\meldpanel.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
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

; Windows deletes no program's file while it runs, so the uninstaller does
; its work from a copy in a folder of its own under %TEMP%, which a command
; interpreter that waits for it deletes once it has ended. The one
; started from the program folder (or from NSIS's own copy, when started
; without _?=) starts that and ends; the copy, marked by /COPY, uninstalls.
; The names reach the command interpreter through its environment and
; delayed expansion, so that no character in them is read as a command.
Function un.onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/COPY" $1
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  ${GetParent} "$EXEDIR" $1
  ${If} $1 == $TEMP
    StrCpy $2 "$EXEDIR"
    StrCpy $3 "$EXEPATH"
  ${Else}
    GetTempFileName $2
    Delete $2
    CreateDirectory $2
    StrCpy $3 "$2\uninstall.exe"
    CopyFiles /SILENT /FILESONLY "$EXEPATH" $3
    ${IfNot} ${FileExists} $3
      MessageBox MB_ICONSTOP|MB_OK "The uninstaller cannot copy itself to $2." /SD IDOK
      Quit
    ${EndIf}
  ${EndIf}
  StrCpy $4 ""
  ${If} ${Silent}
    StrCpy $4 "/S "
  ${EndIf}
  System::Call 'kernel32::SetEnvironmentVariableW(w "NAVMELD_UNINSTALL_COPY", w r3)'
  System::Call 'kernel32::SetEnvironmentVariableW(w "NAVMELD_UNINSTALL_FOLDER", w r2)'
  System::Call 'kernel32::SetEnvironmentVariableW(w "NAVMELD_INSTALL_FOLDER", t "$INSTDIR")'
  ; Its working folder and the copy's, as no working folder can be deleted.
  SetOutPath "$TEMP"
  ExecShell "" '"$SYSDIR\cmd.exe"' '/v:on /d /s /c "start "" /wait "!NAVMELD_UNINSTALL_COPY!" /COPY $4_?=!NAVMELD_INSTALL_FOLDER! & del /f /q "!NAVMELD_UNINSTALL_COPY!" & rd "!NAVMELD_UNINSTALL_FOLDER!""' SW_HIDE
  SetErrorLevel 0
  Quit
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
  ; A program that runs cannot be deleted: then nothing more is removed, so
  ; that the uninstaller can be run again once it has ended.
  retry:
  ClearErrors
  !insertmacro REMOVE_FILES
  ${If} ${Errors}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Some files in $INSTDIR are in use: close meldpanel, navmeld and wptview, then press Retry." /SD IDCANCEL IDRETRY retry
    Abort "Some files in $INSTDIR are in use: nothing more was removed."
  ${EndIf}
  ; The program that started this copy may still be ending.
  StrCpy $0 0
  ${Do}
    ClearErrors
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${Errors}
    ${OrIf} $0 >= 100
      ${ExitDo}
    ${EndIf}
    Sleep 100
    IntOp $0 $0 + 1
  ${Loop}
  RMDir "$INSTDIR"
  Call un.RemoveNewFolders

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
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty /ifnovalues HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd

; The launcher's installer. Per user by default, with no administrator rights, into
; %LOCALAPPDATA%\Programs\Tolvane Launcher; for all users, into Program Files, when chosen on its
; page or with /AllUsers. It installs the launcher, the README and the licence, a desktop shortcut
; to drop programs on, a Start-menu entry, a Send To entry, "Open with" for .bas files and an
; Add/Remove Programs entry; the uninstaller takes away exactly these.
; makensis is given VERSION, OUTFILE and SETUP, the file in which CMake names what it packs (and,
; for a signed build, SIGN, the command that signs a file):
;   makensis -DVERSION=1.0.0 -DOUTFILE=setup.exe -DSETUP=BUILD/setup.nsh installer/TolvaneLauncher.nsi
; CMake's installer target runs it so.
!include "${SETUP}"

; Signed when the build is given a certificate: the uninstaller as it is packed, then the installer.
!ifdef SIGN
  !uninstfinalize '${SIGN} "%1"' = 0
  !finalize '${SIGN} "%1"' = 0
!endif

Unicode true
ManifestDPIAware true
XPStyle on
SetCompressor /SOLID lzma
; The packed files carry no times of their own, so that the same sources give the same installer.
SetDateSave off

!define UNINSTALL_KEYS "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_KEYS}\${UNINSTALL_NAME}"
!define CLASSES "Software\Classes"

; For the user alone by default; for everyone where administrator rights can be had, chosen on a
; page or with /AllUsers. A second install of either kind starts in the scope of the first.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

; What the finish page says: its first sentence, the path it names there (none when it names none),
; and its last sentence.
Var FinishLead
Var FinishPath
Var FinishTail
; 1 when the launcher will find the interpreter, and the folder need not be opened to put it there.
Var InterpreterFound
Var Made
Var SetupMutex

; Sets BIT in $Made when the registry key KEY does not exist yet.
!macro NoteNewKey KEY BIT
  ClearErrors
  EnumRegKey $0 SHCTX "${KEY}" 0
  ${If} ${Errors}
    IntOp $Made $Made | ${BIT}
  ${EndIf}
!macroend

; Removes the registry key KEY when the install made it and it is empty again.
!macro RemoveMadeKey KEY BIT
  IntOp $0 $Made & ${BIT}
  ${If} $0 <> 0
    DeleteRegKey /IfEmpty SHCTX "${KEY}"
  ${EndIf}
!macroend

; Removes, each only when it is empty, the folders above FOLDER that the install made: as many as
; MADE counts in its bits from 32 up.
!macro RemoveMadeFolders FOLDER MADE
  IntOp $1 ${MADE} >> 5
  StrCpy $2 "${FOLDER}"
  ${While} $1 > 0
    StrCpy $2 "$2\.."
    RMDir "$2"
    IntOp $1 $1 - 1
  ${EndWhile}
!macroend

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; Drawn for 100% display scaling and shown at its own size, so that no scaling blurs it; .onGUIInit
; puts the one drawn for 200% in its place where the display is scaled by 200% or more.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_WELCOMEFINISHPAGE_BITMAP_STRETCH NoStretchNoCrop
!define MUI_CUSTOMFUNCTION_GUIINIT SidePictureForTheDisplay
; The project's own words on the pages, in each language (languages.nsh).
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(FolderText)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenseText)"
!define MULTIUSER_INSTALLMODEPAGE_TEXT_TOP "$(InstallModeText)"
!define MULTIUSER_INSTALLMODEPAGE_TEXT_CURRENTUSER "$(ForMeOnly)"
!define MULTIUSER_INSTALLMODEPAGE_TEXT_ALLUSERS "$(ForEveryone)"
!define MUI_FINISHPAGE_TITLE "$(FinishTitle)"
!define MUI_FINISHPAGE_TEXT "$FinishLead"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(OpenTheFolder)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenTheFolder

; Each page's window title is the program's caption alone: the Modern UI gives each page the
; subcaption " ", which would end the title in a space.
!macro Page PAGE
  !define MUI_PAGE_CUSTOMFUNCTION_SHOW PlainCaption
  !insertmacro MUI_PAGE_${PAGE}
!macroend
!macro UninstallerPage PAGE
  !define MUI_PAGE_CUSTOMFUNCTION_SHOW un.PlainCaption
  !insertmacro MUI_UNPAGE_${PAGE}
!macroend

!insertmacro Page WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_SHOW PlainCaption
!insertmacro MUI_PAGE_LICENSE "${LICENSE_PARAGRAPHS}"
!define MULTIUSER_PAGE_CUSTOMFUNCTION_SHOW PlainCaption
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro Page DIRECTORY
!insertmacro Page INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFinishPage
!insertmacro MUI_PAGE_FINISH
!insertmacro UninstallerPage CONFIRM
!insertmacro UninstallerPage INSTFILES
; The title once the files are done, which no page's show function sets.
SubCaption 4 "$(CompletedCaption)"
UninstallSubCaption 2 "$(UninstallCompletedCaption)"
; The setup speaks the user's language without asking, silent installs too: the display language of
; Windows exactly, then its primary language, and English, the first, otherwise. The uninstaller
; speaks the language the setup spoke.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "SimpChinese"
!include "languages.nsh"

Function PlainCaption
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^SetupCaption)"
FunctionEnd

Function un.PlainCaption
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^UninstallCaption)"
FunctionEnd

Function SidePictureForTheDisplay
  System::Call 'user32::GetDC(p 0) p .r0'
  System::Call 'gdi32::GetDeviceCaps(p r0, i 88) i .r1'  ; LOGPIXELSX
  System::Call 'user32::ReleaseDC(p 0, p r0)'
  ${If} $1 >= 192
    File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${SIDE_PICTURE_200}"
  ${EndIf}
FunctionEnd

; How large the text $R0 is drawn in the font of the control $R1, with the DrawText flags $R2: its
; width in $R3 and its height in $R4, both in pixels. A text that may wrap wraps at the control's
; width.
Function MeasureText
  System::Call '*(i, i, i, i) p .r6'
  System::Call 'user32::GetClientRect(p $R1, p r6)'
  System::Call 'user32::GetDC(p $R1) p .r7'
  SendMessage $R1 ${WM_GETFONT} 0 0 $8
  System::Call 'gdi32::SelectObject(p r7, p r8) p .r8'
  System::Call 'user32::DrawTextW(p r7, w R0, i -1, p r6, i $R2)'
  System::Call 'gdi32::SelectObject(p r7, p r8)'
  System::Call 'user32::ReleaseDC(p $R1, p r7)'
  System::Call '*$6(i, i, i .R3, i .R4)'
  System::Free $6
FunctionEnd

!define DT_ONE_LINE 0xC20  ; DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX
!define DT_WRAPPED 0xC50  ; DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX, as a label draws

; $R0, the path in $R0 on as many lines as the control $R1 needs for it: broken before a backslash
; where the next name would not fit on the line, never inside a name, and a name too long for a line
; of its own shortened in its middle. A label would wrap it at a space, inside a name.
Function PathInLines
  StrCpy $R5 $R0  ; what is left of the path
  StrCpy $R6 ""  ; the lines done, each with its line end
  StrCpy $R7 ""  ; the line being filled
  System::Call '*(i, i, i, i) p .r6'
  System::Call 'user32::GetClientRect(p $R1, p r6)'
  System::Call '*$6(i, i, i .R8, i)'  ; the width of a line
  System::Free $6
  StrCpy $R2 ${DT_ONE_LINE}
  ${Do}
    ; The next name, with the backslash before it.
    StrCpy $R9 $R5 1
    StrCpy $R5 $R5 "" 1
    ${Do}
      StrCpy $0 $R5 1
      ${If} $0 == "\"
      ${OrIf} $0 == ""
        ${Break}
      ${EndIf}
      StrCpy $R9 "$R9$0"
      StrCpy $R5 $R5 "" 1
    ${Loop}
    StrCpy $R0 "$R7$R9"
    Call MeasureText
    ${If} $R3 > $R8
    ${AndIf} $R7 != ""
      StrCpy $R6 "$R6$R7$\r$\n"
      StrCpy $R7 $R9
    ${Else}
      StrCpy $R7 $R0
    ${EndIf}
    ; A name wider than a line loses characters from its middle until it fits.
    StrCpy $R0 $R7
    Call MeasureText
    ${If} $R3 > $R8
      StrLen $1 $R7
      IntOp $1 $1 / 2
      StrCpy $2 $R7 $1  ; the head
      StrCpy $3 $R7 "" $1  ; the tail
      ${Do}
        StrCpy $2 $2 -1
        StrCpy $3 $3 "" 1
        StrCpy $R0 "$2...$3"
        Call MeasureText
        ${If} $R3 <= $R8
        ${OrIf} $2 == ""
          ${Break}
        ${EndIf}
      ${Loop}
      StrCpy $R7 $R0
    ${EndIf}
  ${LoopUntil} $R5 == ""
  StrCpy $R0 "$R6$R7"
FunctionEnd

; The finish page's text with its path on lines of its own, the label made as tall as the text and
; the box below it moved down as far. A label draws "&" as an underline under the next character,
; which a folder's name can hold: this one draws it as it is.
Function ShowFinishPage
  Call PlainCaption
  StrCpy $R1 $mui.FinishPage.Text
  ${NSD_AddStyle} $R1 ${SS_NOPREFIX}
  StrCpy $R0 $FinishLead
  ${If} $FinishPath != ""
    StrCpy $R0 $FinishPath
    Call PathInLines
    StrCpy $R0 "$FinishLead$\r$\n$R0"
  ${EndIf}
  StrCpy $R0 "$R0$\r$\n$\r$\n$FinishTail"
  SendMessage $R1 ${WM_SETTEXT} 0 "STR:$R0"
  ; "Open the folder" is ticked only where the interpreter is still to be put there.
  ${If} $InterpreterFound == 1
    ${NSD_Uncheck} $mui.FinishPage.ShowReadme
  ${EndIf}
  StrCpy $R2 ${DT_WRAPPED}
  Call MeasureText
  System::Call '*(i, i, i, i) p .r6'
  System::Call 'user32::GetClientRect(p $R1, p r6)'
  System::Call '*$6(i, i, i .r1, i .r2)'
  IntOp $3 $R4 - $2  ; how much taller the text is than the label
  ${If} $3 > 0
    System::Call 'user32::SetWindowPos(p $R1, p 0, i 0, i 0, i r1, i R4, i 0x6)'  ; SWP_NOMOVE|SWP_NOZORDER
    System::Call 'user32::GetWindowRect(p $mui.FinishPage.ShowReadme, p r6)'
    System::Call 'user32::MapWindowPoints(p 0, p $mui.FinishPage, p r6, i 2)'
    System::Call '*$6(i .r4, i .r5, i, i)'
    IntOp $5 $5 + $3
    System::Call 'user32::SetWindowPos(p $mui.FinishPage.ShowReadme, p 0, i r4, i r5, i 0, i 0, i 0x5)'  ; SWP_NOSIZE|SWP_NOZORDER
  ${EndIf}
  System::Free $6
FunctionEnd

Function OpenTheFolder
  ExecShell "open" "$INSTDIR"
FunctionEnd

; One setup or uninstaller at a time: two at once would each record what the other made. A second
; one says so and ends with status 2, silently with /S.
!macro OnlyOneSetup
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "TolvaneLauncherSetup") p .s ?e'
  Pop $1
  Pop $SetupMutex
  ${If} $1 = 183  ; ERROR_ALREADY_EXISTS
    MessageBox MB_ICONEXCLAMATION "$(AlreadyRunning)" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro OnlyOneSetup
  ; A folder given with /D= stands, where the install mode would set its own.
  StrCpy $1 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $1 != ""
    StrCpy $INSTDIR $1
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro OnlyOneSetup
  !insertmacro MULTIUSER_UNINIT
  ; In the setup's language, which an installation of an earlier version did not record.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "${LANGUAGE_VALUE}"
  ${If} $0 != ""
    StrCpy $LANGUAGE $0
  ${EndIf}
FunctionEnd

; $0: ${INTERPRETER} in the first folder of PATH that has it, or "", found as the launcher finds it:
; each entry without the quotes around it, and only when it is absolute (a drive and its root, or
; \\server\share), since a relative one would name a folder below the dropped program's; and a
; folder of that name is no interpreter.
Function InterpreterOnPath
  StrCpy $0 ""
  ReadEnvStr $1 PATH
  ${Do}
    ; The entry before the first ";", and the rest after it.
    StrCpy $2 ""
    ${Do}
      StrCpy $3 $1 1
      StrCpy $1 $1 "" 1
      ${If} $3 == ";"
      ${OrIf} $3 == ""
        ${Break}
      ${EndIf}
      StrCpy $2 "$2$3"
    ${Loop}
    StrCpy $3 $2 1
    StrCpy $4 $2 "" -1
    StrLen $5 $2
    ${If} $5 >= 2
    ${AndIf} $3 == '"'
    ${AndIf} $4 == '"'
      StrCpy $2 $2 -1 1
    ${EndIf}
    StrCpy $3 $2 1 1
    StrCpy $4 $2 1 2
    StrCpy $5 $2 2
    StrCpy $6 ""
    ${If} $5 == "\\"
      StrCpy $6 1
    ${ElseIf} $3 == ":"
      ${If} $4 == "\"
      ${OrIf} $4 == "/"
        StrCpy $6 1
      ${EndIf}
    ${EndIf}
    ${If} $6 == 1
      ; A backslash between the folder and the name, unless the folder ends in one or a colon.
      StrCpy $3 $2 "" -1
      ${If} $3 != "\"
      ${AndIf} $3 != ":"
        StrCpy $2 "$2\"
      ${EndIf}
      ${If} ${FileExists} "$2${INTERPRETER}"
      ${AndIfNot} ${FileExists} "$2${INTERPRETER}\*.*"
        StrCpy $0 "$2${INTERPRETER}"
        ${Break}
      ${EndIf}
    ${EndIf}
  ${LoopUntil} $1 == ""
FunctionEnd

; An earlier installation in another folder is removed first, by its own uninstaller, so that one
; copy is installed and listed. The uninstaller runs in place (_?=), so that setup can wait for it,
; and is then deleted with its folder; the setup's mutex is let go meanwhile, since the uninstaller
; takes it too.
Function RemoveInstallationElsewhere
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
  ${OrIfNot} ${FileExists} "$0\${UNINSTALLER}"
    Return
  ${EndIf}
  ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "${MADE}"
  System::Call 'kernel32::CloseHandle(p $SetupMutex)'
  DetailPrint "Removing the earlier installation in $0"
  SetDetailsPrint listonly
  ExecWait '"$0\${UNINSTALLER}" /S /$MultiUser.InstallMode _?=$0'
  SetDetailsPrint both
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "TolvaneLauncherSetup") p .s'
  Pop $SetupMutex
  Delete "$0\${UNINSTALLER}"
  RMDir "$0"
  !insertmacro RemoveMadeFolders $0 $1
FunctionEnd

Section "${PRODUCT}" TheLauncher
  Call RemoveInstallationElsewhere
  ; What an earlier install made stays made by this one.
  ReadRegDWORD $Made SHCTX "${UNINSTALL_KEY}" "${MADE}"
  IntOp $Made $Made + 0
  !insertmacro NoteNewKey "${CLASSES}" 1
  !insertmacro NoteNewKey "${CLASSES}\Applications" 2
  !insertmacro NoteNewKey "${CLASSES}\.bas" 4
  !insertmacro NoteNewKey "${CLASSES}\.bas\OpenWithProgids" 8
  !insertmacro NoteNewKey "${UNINSTALL_KEYS}" 16
  ; How many folders above $INSTDIR do not exist yet, which the install makes: in the bits from 32
  ; up, for the uninstaller to remove, where it counts more than an earlier install made.
  StrCpy $1 $INSTDIR
  StrCpy $2 0
  ${Do}
    ${GetParent} $1 $1
    ${If} $1 == ""
    ${OrIf} ${FileExists} "$1\*.*"
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  IntOp $3 $Made >> 5
  ${If} $2 > $3
    IntOp $2 $2 << 5
    IntOp $Made $Made & 31
    IntOp $Made $Made | $2
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "/oname=${PROGRAM}" "${LAUNCHER}"
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The drop target, the Start-menu entry, and Send To, which hands a file to the launcher from its
  ; right-click menu, where opening a .bas file may open an editor. Send To is the installing user's
  ; own in both modes: Windows has no Send To of all users.
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0
  CreateShortcut "$SENDTO\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

  ; "Open with" for .bas files. A default program that .bas already has is never taken over.
  WriteRegStr SHCTX "${CLASSES}\${PROGID}" "" "BASIC program"
  WriteRegStr SHCTX "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\${PROGRAM}" "%1"'
  WriteRegStr SHCTX "${CLASSES}\.bas\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "${CLASSES}\Applications\${PROGRAM}\SupportedTypes" ".bas" ""
  ; The name that Open with shows for the launcher, in place of its file's description.
  WriteRegStr SHCTX "${CLASSES}\Applications\${PROGRAM}" "FriendlyAppName" "${PRODUCT}"
  ; Windows merges the user's classes into HKCR, Wine does not: the installing scope's own default
  ; counts as well as the merged one.
  ReadRegStr $0 HKCR ".bas" ""
  ReadRegStr $1 SHCTX "${CLASSES}\.bas" ""
  ${If} $0 == ""
  ${OrIf} $0 == "${PROGID}"
    ${If} $1 == ""
    ${OrIf} $1 == "${PROGID}"
      WriteRegStr SHCTX "${CLASSES}\.bas" "" "${PROGID}"
      WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "${TOOK_DEFAULT}" 1
    ${EndIf}
  ${EndIf}

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  StrCpy $0 '"$INSTDIR\${UNINSTALLER}" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" "$0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" "$0 /S"
  ; In KB: what the section's files take, and the uninstaller, which it writes.
  SectionGetSize ${TheLauncher} $0
  FileOpen $1 "$INSTDIR\${UNINSTALLER}" r
  FileSeek $1 0 END $2
  FileClose $1
  IntOp $2 $2 / 1024
  IntOp $0 $0 + $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "${MADE}" $Made
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "${LANGUAGE_VALUE}" $LANGUAGE

  ; SHCNE_ASSOCCHANGED: the shell reads the associations again.
  System::Call "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"

  ; What the finish page says of ${INTERPRETER}, the interpreter, which is installed apart from the
  ; launcher: whether the launcher finds one, beside itself first, then on PATH, and if not, where
  ; to put it.
  StrCpy $FinishPath ""
  StrCpy $InterpreterFound 1
  ${If} ${FileExists} "$INSTDIR\${INTERPRETER}"
  ${AndIfNot} ${FileExists} "$INSTDIR\${INTERPRETER}\*.*"
    StrCpy $FinishLead "$(FinishFound)"
  ${Else}
    Call InterpreterOnPath
    ${If} $0 == ""
      StrCpy $FinishLead "$(FinishNeeded)"
      StrCpy $FinishPath $INSTDIR
      StrCpy $InterpreterFound 0
    ${Else}
      StrCpy $FinishLead "$(FinishOnPath)"
      StrCpy $FinishPath $0
    ${EndIf}
  ${EndIf}
  StrCpy $FinishTail "$(FinishTail)"
SectionEnd

Section "Uninstall"
  ReadRegDWORD $Made SHCTX "${UNINSTALL_KEY}" "${MADE}"
  IntOp $Made $Made + 0
  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: an ${INTERPRETER} put there stays, and its folder with it.
  RMDir "$INSTDIR"
  !insertmacro RemoveMadeFolders $INSTDIR $Made
  Delete "$DESKTOP\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SENDTO\${PRODUCT}.lnk"

  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "${TOOK_DEFAULT}"
  ReadRegStr $1 SHCTX "${CLASSES}\.bas" ""
  ${If} $0 == 1
  ${AndIf} $1 == "${PROGID}"
    DeleteRegValue SHCTX "${CLASSES}\.bas" ""
  ${EndIf}
  DeleteRegValue SHCTX "${CLASSES}\.bas\OpenWithProgids" "${PROGID}"
  DeleteRegKey SHCTX "${CLASSES}\${PROGID}"
  DeleteRegKey SHCTX "${CLASSES}\Applications\${PROGRAM}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  !insertmacro RemoveMadeKey "${CLASSES}\.bas\OpenWithProgids" 8
  !insertmacro RemoveMadeKey "${CLASSES}\.bas" 4
  !insertmacro RemoveMadeKey "${CLASSES}\Applications" 2
  !insertmacro RemoveMadeKey "${CLASSES}" 1
  !insertmacro RemoveMadeKey "${UNINSTALL_KEYS}" 16
  System::Call "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"
SectionEnd

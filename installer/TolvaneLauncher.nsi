; The launcher's installer. Per user by default, with no administrator rights, into
; %LOCALAPPDATA%\Programs\Tolvane Launcher; for all users with /AllUsers. It installs the launcher,
; the README and the licence, a desktop shortcut to drop programs on, a Start-menu entry, a Send To
; entry, "Open with" for .bas files and an Add/Remove Programs entry; the uninstaller takes away
; exactly these.
; makensis is given VERSION, OUTFILE and SETUP, the file in which CMake names what it packs:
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

!define PRODUCT "Tolvane Launcher"
!define PROGRAM "TolvaneLauncher.exe"
!define PROGID "TolvaneLauncher.bas"
!define UNINSTALL_KEYS "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_KEYS}\TolvaneLauncher"
!define CLASSES "Software\Classes"
; In the uninstall entry: set when the installer made its ProgID the default of .bas, which had none;
; and which of the keys and folders that it writes into it made, one bit each, for the uninstaller to
; remove when they are empty again.
!define TOOK_DEFAULT "TolvaneLauncherTookDefault"
!define MADE "TolvaneLauncherMade"

!define MULTIUSER_EXECUTIONLEVEL Standard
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

Var FinishText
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

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is installed"

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$FinishText"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; One setup or uninstaller at a time: two at once would each record what the other made. A second
; one says so and ends with status 2, silently with /S.
!macro OnlyOneSetup
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "TolvaneLauncherSetup") p .s ?e'
  Pop $1
  Pop $SetupMutex
  ${If} $1 = 183  ; ERROR_ALREADY_EXISTS
    MessageBox MB_ICONEXCLAMATION "${PRODUCT} setup is already running." /SD IDOK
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
FunctionEnd

; $0: Tolvane.exe in the first absolute folder of PATH that has it, or "".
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
    StrCpy $4 $2 2 1
    StrCpy $5 $2 2
    ${If} $4 == ":\"
    ${OrIf} $5 == "\\"
      ${If} ${FileExists} "$2\Tolvane.exe"
        StrCpy $0 "$2\Tolvane.exe"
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
  ${OrIfNot} ${FileExists} "$0\Uninstall.exe"
    Return
  ${EndIf}
  ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "${MADE}"
  System::Call 'kernel32::CloseHandle(p $SetupMutex)'
  ExecWait '"$0\Uninstall.exe" /S /$MultiUser.InstallMode _?=$0'
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "TolvaneLauncherSetup") p .s'
  Pop $SetupMutex
  Delete "$0\Uninstall.exe"
  RMDir "$0"
  IntOp $1 $1 & 32
  ${If} $1 <> 0
    RMDir "$0\.."
  ${EndIf}
FunctionEnd

Section "Tolvane Launcher"
  Call RemoveInstallationElsewhere
  ; What an earlier install made stays made by this one.
  ReadRegDWORD $Made SHCTX "${UNINSTALL_KEY}" "${MADE}"
  IntOp $Made $Made + 0
  !insertmacro NoteNewKey "${CLASSES}" 1
  !insertmacro NoteNewKey "${CLASSES}\Applications" 2
  !insertmacro NoteNewKey "${CLASSES}\.bas" 4
  !insertmacro NoteNewKey "${CLASSES}\.bas\OpenWithProgids" 8
  !insertmacro NoteNewKey "${UNINSTALL_KEYS}" 16
  ${IfNot} ${FileExists} "$INSTDIR\..\*.*"
    IntOp $Made $Made | 32
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "/oname=${PROGRAM}" "${LAUNCHER}"
  File "/oname=README.md" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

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
  StrCpy $0 '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" "$0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" "$0 /S"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "${MADE}" $Made

  ; SHCNE_ASSOCCHANGED: the shell reads the associations again.
  System::Call "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"

  ; What the finish page says: the launcher finds Tolvane.exe beside itself, then in the absolute
  ; folders of PATH.
  ${If} ${FileExists} "$INSTDIR\Tolvane.exe"
    StrCpy $FinishText "The launcher will use the Tolvane.exe beside it."
  ${Else}
    Call InterpreterOnPath
    ${If} $0 == ""
      StrCpy $FinishText "Tolvane.exe, the interpreter, is neither in $INSTDIR nor in a folder of \
          PATH. Put Tolvane.exe in $INSTDIR, or its folder on PATH, before you run a program."
    ${Else}
      StrCpy $FinishText "The launcher will use $0."
    ${EndIf}
  ${EndIf}
  StrCpy $FinishText "$FinishText$\r$\n$\r$\nDrop a BASIC program onto the ${PRODUCT} icon on the \
      desktop, or open a .bas file with it."
SectionEnd

Section "Uninstall"
  ReadRegDWORD $Made SHCTX "${UNINSTALL_KEY}" "${MADE}"
  IntOp $Made $Made + 0
  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: a Tolvane.exe put there stays, and its folder with it.
  RMDir "$INSTDIR"
  IntOp $0 $Made & 32
  ${If} $0 <> 0
    RMDir "$INSTDIR\.."
  ${EndIf}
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

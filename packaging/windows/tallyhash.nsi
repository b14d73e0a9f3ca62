; Installer for Tallyhash on 64-bit Windows, built by scripts/windows/build.sh:
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder with tallyhash.exe, tallyhash-cli.exe, images\, docs\>
;            -DOUTFILE=<setup.exe> -DICON=<tallyhash.ico> tallyhash.nsi
; Installs into Program Files with a Start-menu shortcut whose working folder is
; the installation folder (the program reads images\ from its working folder),
; "Hash/Verify/Shred with Tallyhash" in Explorer's menu for every file, and
; registers an uninstaller. /S installs silently.
Unicode true
; A 64-bit installer: it runs on 64-bit Windows and under a 64-bit-only Wine.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef STAGE
  !error "STAGE is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "tallyhash-${VERSION}-win64-setup.exe"
!endif

!define APP_NAME "Tallyhash"
!define APP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallyhash"
; Explorer's menu for every file, per machine: one verb per mode. Explorer
; starts one program per selected file; the first window takes the rest over.
!define VERB_KEY "Software\Classes\*\shell"

!macro AddVerb NAME LABEL OPTION
  WriteRegStr HKLM "${VERB_KEY}\${NAME}" "" "${LABEL}"
  WriteRegStr HKLM "${VERB_KEY}\${NAME}" "MUIVerb" "${LABEL}"
  WriteRegStr HKLM "${VERB_KEY}\${NAME}" "Icon" "$INSTDIR\tallyhash.exe,0"
  ; Offered for any number of selected files, not only up to 15.
  WriteRegStr HKLM "${VERB_KEY}\${NAME}" "MultiSelectModel" "Player"
  WriteRegStr HKLM "${VERB_KEY}\${NAME}\command" "" '"$INSTDIR\tallyhash.exe" ${OPTION} "%1"'
!macroend

Name "${APP_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP_NAME}"
InstallDirRegKey HKLM "Software\${APP_NAME}" "InstallDir"
RequestExecutionLevel admin
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${APP_NAME} needs 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Tallyhash"
  SetOutPath "$INSTDIR\images"
  File "${STAGE}/images/*.png"
  SetOutPath "$INSTDIR\docs"
  File /r "${STAGE}/docs/*.*"
  ; The catalogs of the languages there are, beside the programs.
  SetOutPath "$INSTDIR\locale"
  File /nonfatal /r "${STAGE}/locale/*.*"
  ; The shortcut takes the current output folder as its working folder.
  SetOutPath "$INSTDIR"
  File "${STAGE}/tallyhash.exe"
  ; The command line, for a console or a script, beside the window.
  File "${STAGE}/tallyhash-cli.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${APP_NAME}"
  CreateShortcut "$SMPROGRAMS\${APP_NAME}\${APP_NAME}.lnk" "$INSTDIR\tallyhash.exe" "" "$INSTDIR\tallyhash.exe" 0
  CreateShortcut "$SMPROGRAMS\${APP_NAME}\Uninstall ${APP_NAME}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "Software\${APP_NAME}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${APP_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKLM "${APP_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${APP_KEY}" "DisplayIcon" "$INSTDIR\tallyhash.exe"
  WriteRegStr HKLM "${APP_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${APP_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${APP_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${APP_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${APP_KEY}" "NoRepair" 1

  !insertmacro AddVerb "Tallyhash.Hash" "Hash with Tallyhash" "--hash"
  !insertmacro AddVerb "Tallyhash.Verify" "Verify with Tallyhash" "--verify"
  !insertmacro AddVerb "Tallyhash.Shred" "Shred with Tallyhash" "--shred"
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APP_NAME}\${APP_NAME}.lnk"
  Delete "$SMPROGRAMS\${APP_NAME}\Uninstall ${APP_NAME}.lnk"
  RMDir "$SMPROGRAMS\${APP_NAME}"
  ; Only what the installer put there: files the user added stay.
  Delete "$INSTDIR\tallyhash.exe"
  Delete "$INSTDIR\tallyhash-cli.exe"
  Delete "$INSTDIR\images\*.png"
  RMDir "$INSTDIR\images"
  RMDir /r "$INSTDIR\docs"
  RMDir /r "$INSTDIR\locale"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Our three verbs only: the file class keeps every other program's.
  DeleteRegKey HKLM "${VERB_KEY}\Tallyhash.Hash"
  DeleteRegKey HKLM "${VERB_KEY}\Tallyhash.Verify"
  DeleteRegKey HKLM "${VERB_KEY}\Tallyhash.Shred"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "Software\${APP_NAME}"
SectionEnd

; Installer for Tallyhash on 64-bit Windows, built by scripts/windows/build.sh:
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder with tallyhash.exe, tallyhash-cli.exe, images\, docs\>
;            -DOUTFILE=<setup.exe> -DICON=<tallyhash.ico> tallyhash.nsi
; Installs into Program Files with a Start-menu shortcut whose working folder is
; the installation folder (the program reads images\ from its working folder),
; and registers an uninstaller. /S installs silently.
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
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "Software\${APP_NAME}"
SectionEnd

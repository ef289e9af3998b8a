; The Windows installer, built by scripts/windows.sh with NSIS (makensis):
;   makensis -DVERSION=1.0.0 -DSTAGE=<the zip's folder> -DICON=<marevol.ico>
;            -DOUT=<marevol-setup.exe> marevol.nsi
; It installs for the current user (no administrator needed) into
; %LOCALAPPDATA%\Programs\MAREVOL II: the programs, the course file and the
; replays beside them, a Start-menu entry, and an uninstaller that Windows'
; own list of programs knows. /S installs and uninstalls silently; /D=FOLDER
; (last, unquoted) installs elsewhere.
; A 64-bit installer, as the game is 64-bit.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define NAME "MAREVOL II"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\marevol"

Name "${NAME}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\marevol.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--from-menu"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licences\marevol.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${NAME} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 the MAREVOL team, MIT License"

Section "MAREVOL II"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\marevol.exe"
  File "${STAGE}\marevol.com"
  File "${STAGE}\marevol-course.exe"
  File "${STAGE}\marevol.dat"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\replays"
  File "${STAGE}\replays\*.script"
  SetOutPath "$INSTDIR\licences"
  File "${STAGE}\licences\*.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start-menu entry starts the game in its own folder, where it finds
  ; its course file; F12 then writes into Pictures\marevol.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${NAME}"
  CreateShortcut "$SMPROGRAMS\${NAME}\${NAME}.lnk" "$INSTDIR\marevol.exe" "--from-menu" "$INSTDIR\marevol.exe" 0
  CreateShortcut "$SMPROGRAMS\${NAME}\Uninstall ${NAME}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${KEY}" "Publisher" "the MAREVOL team"
  WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\marevol.exe,0"
  WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there, and the folders when they are empty
; (the player's settings in %APPDATA%\marevol and pictures stay).
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\marevol.exe"
  Delete "$INSTDIR\marevol.com"
  Delete "$INSTDIR\marevol-course.exe"
  Delete "$INSTDIR\marevol.dat"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\replays\*.script"
  RMDir "$INSTDIR\replays"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}\${NAME}.lnk"
  Delete "$SMPROGRAMS\${NAME}\Uninstall ${NAME}.lnk"
  RMDir "$SMPROGRAMS\${NAME}"
  DeleteRegKey HKCU "${KEY}"
SectionEnd

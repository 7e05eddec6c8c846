; SPDX-License-Identifier: GPL-3.0-or-later
; The setup program of Databáza kníh: installed for the user who runs it, in
; the user's own programs folder, with no administrator rights and no
; elevation prompt; a Start-menu shortcut; an uninstaller among the installed
; apps that removes the program's files only, never a catalogue.
;
; makensis -DVERSION=1.0.0 -DSTAGE=<installed tree> -DICON=<.ico> -DOUTFILE=<setup.exe> knihy.nsi
Unicode true
; The program is 64-bit, and so is the setup (Wine without its 32-bit part runs it too).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define APP "Databáza kníh"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\DatabazaKnih"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\knihy.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--user-folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Slovak"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SLOVAK} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_SLOVAK} "FileDescription" "${APP}: inštalácia"
VIAddVersionKey /LANG=${LANG_SLOVAK} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SLOVAK} "LegalCopyright" "GPL-3.0-or-later"

Section
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; Started from the Start menu, the program keeps its catalogue in
    ; Documents\Databáza kníh (--user-folder); the shortcut starts in
    ; Documents, should that folder not be made.
    SetOutPath "$DOCUMENTS"
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\knihy.exe" "--user-folder" \
        "$INSTDIR\knihy.exe" 0 SW_SHOWNORMAL "" "Katalóg vašich kníh"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\knihy.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only the files this setup put there: a Knihy.dtb that was made beside the
; program (started there by hand) stays, and with it the folder.
Section "Uninstall"
    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "$INSTDIR\knihy.exe"
    Delete "$INSTDIR\knihy-export.exe"
    Delete "$INSTDIR\knihy-import.exe"
    Delete "$INSTDIR\knihy-loans.exe"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\platforms\*.dll"
    Delete "$INSTDIR\styles\*.dll"
    Delete "$INSTDIR\translations\qtbase_sk.qm"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR\platforms"
    RMDir "$INSTDIR\styles"
    RMDir "$INSTDIR\translations"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

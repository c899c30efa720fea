; Somvara's Windows setup: a per-user installation, no administrator rights.
; Built by scripts/package-windows (through CMake), which defines:
;   VERSION        the project version, e.g. 1.0.0
;   PROGRAM_DIR    the cross-built program folder: Somvara.exe, somvara-cli.exe,
;                  uninstall.exe, sablonas\GPM312.xlsx, examples\pavyzdys.xlsx
;   TEMPLATE_SUM   SHA-256 of the template shipped in this setup
;   SHIPPED_SUMS   scripts/shipped-templates.sha256, the sums of every template shipped
;   OUTFILE        the setup to write
; and may define COMPRESSOR (lzma, solid, when not), for a quicker build in tests.
; Our own uninstall.exe removes the installation; NSIS writes no uninstaller.

!ifndef VERSION | PROGRAM_DIR | TEMPLATE_SUM | SHIPPED_SUMS | OUTFILE
  !error "VERSION, PROGRAM_DIR, TEMPLATE_SUM, SHIPPED_SUMS and OUTFILE must be defined"
!endif

Unicode true
; Debian's Wine runs no 32-bit programs, and Somvara is 64-bit only
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
!ifdef COMPRESSOR
  SetCompressor ${COMPRESSOR}
!else
  SetCompressor /SOLID lzma
!endif

!define PRODUCT_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Somvara"

Name "Somvara"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orvenda\Somvara"
; an update goes where the last installation went
InstallDirRegKey HKCU "${PRODUCT_KEY}" "InstallLocation"
BrandingText "Orvenda"
ShowInstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Somvara"
VIAddVersionKey /LANG=0 "CompanyName" "Orvenda"
VIAddVersionKey /LANG=0 "FileDescription" "Somvara diegimas"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© Orvenda"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "Util.nsh"
!include "install_folder.nsh"
!include "templates.nsh"

!define MUI_ICON "${__FILEDIR__}/../../src/app/win32/pictures/program.ico"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Ši programa įdiegs Somvara – GPM312 deklaracijos rengimo programą – jūsų \
  naudotojo paskyrai. Administratoriaus teisių nereikia.$\r$\n$\r$\nJei Somvara jau įdiegta, ji bus \
  atnaujinta: mokėtojų sąrašas, nustatymai, aplankas „formos“ ir jūsų failai aplanke „sablonas“ \
  išliks.$\r$\n$\r$\nSpauskite „Toliau“."
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "Somvara bus įdiegta šiame aplanke. Jis turi būti naujas, tuščias arba \
  ankstesnės Somvara diegimo vietos aplankas: šalinant Somvara ištrinami visi jos aplanko failai."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
; NSIS's own Lithuanian subtitle of this page has a typo ("į kūri")
!define MUI_PAGE_HEADER_SUBTEXT "Pasirinkite aplanką, į kurį bus įdiegta Somvara."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Somvara.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Paleisti Somvara"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "Lithuanian"

Function .onInit
  SetShellVarContext current
  ; a silent setup has no directory page: the folder is checked here, before
  ; anything is written, and a refusal ends the setup with exit code 2
  ${If} ${Silent}
    Call TakeRequestedFolder
    Call CheckInstallFolder
    Pop $0
    ${If} $0 == ""
      Call CheckProgramClosed
      Pop $0
    ${EndIf}
    ${If} $0 != ""
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function DirectoryLeave
  Call CheckInstallFolder
  Pop $0
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "$0"
    Abort
  ${EndIf}
  ${Do}
    Call CheckProgramClosed
    Pop $0
    ${If} $0 == ""
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$0" IDRETRY +2
    Abort
  ${Loop}
FunctionEnd

Section "Somvara"
  Call NormalInstallFolder
  Pop $INSTDIR

  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "${PROGRAM_DIR}/Somvara.exe"
  File "${PROGRAM_DIR}/somvara-cli.exe"
  File "${PROGRAM_DIR}/uninstall.exe"
  ; the example is the setup's like the programs: an update renews it and the
  ; uninstaller takes it away with the other files of the folder
  File "${PROGRAM_DIR}/examples/pavyzdys.xlsx"

  Call InstallTemplate

  ; the product key, replacing an earlier one with everything below it
  DeleteRegKey HKCU "${PRODUCT_KEY}"
  WriteRegStr HKCU "${PRODUCT_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${PRODUCT_KEY}" "DisplayName" "Somvara"
  WriteRegStr HKCU "${PRODUCT_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${PRODUCT_KEY}" "Publisher" "Orvenda"
  WriteRegStr HKCU "${PRODUCT_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${PRODUCT_KEY}" "DisplayIcon" "$INSTDIR\Somvara.exe,0"
  WriteRegDWORD HKCU "${PRODUCT_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${PRODUCT_KEY}" "NoRepair" 1

  ; the shortcuts start in the install folder: the working folder is the
  ; output path at the moment a shortcut is made
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Somvara.lnk" "$INSTDIR\Somvara.exe" "" "$INSTDIR\Somvara.exe" 0 \
    SW_SHOWNORMAL "" "GPM312 deklaracijos rengimas"
  CreateDirectory "$SMPROGRAMS\Orvenda\Somvara"
  CreateShortcut "$SMPROGRAMS\Orvenda\Somvara\Somvara.lnk" "$INSTDIR\Somvara.exe" "" \
    "$INSTDIR\Somvara.exe" 0 SW_SHOWNORMAL "" "GPM312 deklaracijos rengimas"
  CreateShortcut "$SMPROGRAMS\Orvenda\Somvara\Uninstall.lnk" "$INSTDIR\uninstall.exe" "" \
    "$INSTDIR\uninstall.exe" 0 SW_SHOWNORMAL "" "Somvara pašalinimas"
SectionEnd

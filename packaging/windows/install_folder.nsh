; Which folder may take Somvara. The uninstaller deletes every plain file of its
; folder, so the folder must be new, empty or an earlier installation; a folder
; where a person keeps files is refused even while it is empty.

!define CHOOSE_ANOTHER_FOLDER "Pasirinkite naują arba tuščią aplanką, pavyzdžiui, $LOCALAPPDATA\Programs\Orvenda\Somvara."
!define REMOVAL_DELETES_ALL "Šalinant Somvara ištrinami visi jos aplanko failai, todėl čia jos diegti negalima."

; The install folder as Windows resolves it (absolute, "." and ".." gone, "/"
; turned into "\"), without a trailing backslash: the product key names it so.
Function NormalInstallFolder
  Push $0
  Push $1
  System::Call 'kernel32::GetFullPathNameW(w "$INSTDIR", i ${NSIS_MAX_STRLEN}, w .r0, p 0) i .r1'
  ${If} $1 = 0
  ${OrIf} $1 >= ${NSIS_MAX_STRLEN}
    StrCpy $0 "$INSTDIR"
  ${EndIf}
  ${Do}
    StrCpy $1 $0 1 -1
    ${If} $1 != "\"
      ${Break}
    ${EndIf}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd

; NSIS sets aside a /D= folder it finds unfit (a drive root, a file) and would
; silently install into the default one: the folder asked for is the one checked.
; Like NSIS, /D= counts only as the last parameter, unquoted, to the line's end.
Function TakeRequestedFolder
  Push $0
  Push $1
  Push $2
  System::Call 'kernel32::GetCommandLineW() w .r0'
  StrLen $1 $0
  ${Do}
    IntOp $1 $1 - 1
    ${IfThen} $1 < 0 ${|} ${Break} ${|}
    StrCpy $2 $0 4 $1
    ${If} $2 S== " /D="
      IntOp $1 $1 + 4
      StrCpy $INSTDIR $0 "" $1
      ${Break}
    ${EndIf}
  ${Loop}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; 1 for a drive root ("C:") or a share root ("\\server\share"), else 0.
Function IsRootFolder
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $1 0   ; backslashes seen
  StrCpy $2 0   ; position
  ${Do}
    StrCpy $3 $0 1 $2
    ${IfThen} $3 == "" ${|} ${Break} ${|}
    ${IfThen} $3 == "\" ${|} IntOp $1 $1 + 1 ${|}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $3 $0 2
  ${If} $3 == "\\"
    ${If} $1 <= 3
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
  ${ElseIf} $1 = 0
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; 1 when NAME, an entry of the install folder, is Somvara's: what the setup
; writes, and what the programs write beside themselves.
Function IsInstallationEntry
  Exch $0
  ${If} $0 == "."
  ${OrIf} $0 == ".."
  ${OrIf} $0 == "Somvara.exe"
  ${OrIf} $0 == "somvara-cli.exe"
  ${OrIf} $0 == "uninstall.exe"
  ${OrIf} $0 == "pavyzdys.xlsx"
  ${OrIf} $0 == "sablonas"
  ${OrIf} $0 == "formos"
  ${OrIf} $0 == "asmenys.txt"
  ${OrIf} $0 == "asmenys.txt.lock"
  ${OrIf} $0 == "_nustatymai.ini"
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Exch $0
FunctionEnd

; The reason, in Lithuanian, why the install folder cannot take Somvara, or "".
Function CheckInstallFolder
  Push $0 ; the folder
  Push $1
  Push $2 ; listing handle
  Push $3 ; entry name
  Push $4 ; the first foreign entries
  Push $5 ; how many foreign entries
  Push $R0 ; the reason
  StrCpy $R0 ""
  Call NormalInstallFolder
  Pop $0

  Push $0
  Call IsRootFolder
  Pop $1
  ${If} $1 = 1
    StrCpy $1 $0 1 -1
    ${IfThen} $1 == ":" ${|} StrCpy $0 "$0\" ${|}
    StrCpy $R0 "Disko šaknis „$0“ negali būti Somvara aplankas. ${REMOVAL_DELETES_ALL} ${CHOOSE_ANOTHER_FOLDER}"
    Goto done
  ${EndIf}
  ${If} $0 == $PROFILE
  ${OrIf} $0 == $DESKTOP
  ${OrIf} $0 == $DOCUMENTS
    StrCpy $R0 "„$0“ – jūsų asmeninių failų aplankas. ${REMOVAL_DELETES_ALL} ${CHOOSE_ANOTHER_FOLDER}"
    Goto done
  ${EndIf}

  ${If} ${FileExists} "$0\*.*"
    StrCpy $4 ""
    StrCpy $5 0
    ClearErrors
    FindFirst $2 $3 "$0\*"
    ${If} ${Errors}
      StrCpy $R0 "Aplanko „$0“ nepavyko perskaityti. ${CHOOSE_ANOTHER_FOLDER}"
      Goto done
    ${EndIf}
    ${DoWhile} $3 != ""
      Push $3
      Call IsInstallationEntry
      Pop $1
      ${If} $1 = 0
        ${If} $5 < 5
          ${If} $4 == ""
            StrCpy $4 "$3"
          ${Else}
            StrCpy $4 "$4, $3"
          ${EndIf}
        ${EndIf}
        IntOp $5 $5 + 1
      ${EndIf}
      FindNext $2 $3
    ${Loop}
    FindClose $2
    ${If} $5 > 5
      StrCpy $4 "$4 ir kt."
    ${EndIf}
    ${If} $5 > 0
      StrCpy $R0 "Aplanke „$0“ yra ne Somvara failų ($4). ${REMOVAL_DELETES_ALL} ${CHOOSE_ANOTHER_FOLDER}"
    ${EndIf}
  ${ElseIf} ${FileExists} "$0"
    StrCpy $R0 "„$0“ yra failas, o ne aplankas. ${CHOOSE_ANOTHER_FOLDER}"
  ${EndIf}

done:
  ${If} $R0 != ""
    Push $R0
    Call ReportToStandardError
  ${EndIf}
  StrCpy $0 $R0
  Pop $R0
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; A reason, or "" when Somvara.exe of the install folder is not running: a
; running program's file cannot be replaced.
Function CheckProgramClosed
  Push $0
  Push $1
  StrCpy $0 ""
  Call NormalInstallFolder
  Pop $1
  ${If} ${FileExists} "$1\Somvara.exe"
    ; GENERIC_READ | GENERIC_WRITE, no sharing, OPEN_EXISTING
    System::Call 'kernel32::CreateFileW(w "$1\Somvara.exe", i 0xC0000000, i 0, p 0, i 3, i 0, p 0) p .r1'
    ${If} $1 P= -1
      StrCpy $0 "Somvara dabar veikia. Uždarykite ją ir bandykite dar kartą."
      Push $0
      Call ReportToStandardError
    ${Else}
      System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; A silent setup has no window to say why it stopped: the reason goes to the
; standard error of whoever started it, as UTF-8.
Function ReportToStandardError
  Exch $0
  Push $1
  Push $2
  Push $3
  ${If} ${Silent}
    StrCpy $0 "Somvara-setup: $0$\r$\n"
    System::Call 'kernel32::GetStdHandle(i -12) p .r1'
    ${If} $1 P<> 0
    ${AndIf} $1 P<> -1
      System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p 0, i 0, p 0, p 0) i .r2'
      ${If} $2 > 1
        System::Alloc $2
        Pop $3
        System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p r3, i r2, p 0, p 0)'
        IntOp $2 $2 - 1
        System::Call 'kernel32::WriteFile(p r1, p r3, i r2, *i .r2, p 0)'
        System::Free $3
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

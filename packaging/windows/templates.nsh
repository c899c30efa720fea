; The template in sablonas\ is the user's once they change it: the shipped one
; replaces it only while it is byte for byte a template some setup shipped,
; known by its SHA-256 sum. Everything else in sablonas\ is never touched.

; The lower-case hex SHA-256 of a file, through Windows' own hashing (bcrypt),
; or "" when the file cannot be read.
Function Sha256OfFile
  Exch $0 ; path in, sum out
  Push $1 ; file
  Push $2 ; algorithm
  Push $3 ; hash
  Push $4 ; buffer
  Push $5 ; bytes read, then a byte
  Push $6 ; position
  Push $7 ; status
  Push $8 ; the sum so far
  StrCpy $8 ""
  StrCpy $2 0
  StrCpy $3 0
  System::Alloc 65536
  Pop $4
  ; GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING
  System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 1, p 0, i 3, i 0, p 0) p .r1'
  ${If} $1 P= -1
    Goto done
  ${EndIf}
  System::Call 'bcrypt::BCryptOpenAlgorithmProvider(*p .r2, w "SHA256", p 0, i 0) i .r7'
  ${IfThen} $7 <> 0 ${|} Goto done ${|}
  System::Call 'bcrypt::BCryptCreateHash(p r2, *p .r3, p 0, i 0, p 0, i 0, i 0) i .r7'
  ${IfThen} $7 <> 0 ${|} Goto done ${|}
  ${Do}
    System::Call 'kernel32::ReadFile(p r1, p r4, i 65536, *i .r5, p 0) i .r7'
    ${IfThen} $7 = 0 ${|} Goto done ${|}
    ${IfThen} $5 = 0 ${|} ${Break} ${|}
    System::Call 'bcrypt::BCryptHashData(p r3, p r4, i r5, i 0) i .r7'
    ${IfThen} $7 <> 0 ${|} Goto done ${|}
  ${Loop}
  System::Call 'bcrypt::BCryptFinishHash(p r3, p r4, i 32, i 0) i .r7'
  ${IfThen} $7 <> 0 ${|} Goto done ${|}
  StrCpy $6 0
  ${Do}
    IntPtrOp $5 $4 + $6
    System::Call '*$5(&i1 .r5)'
    IntOp $5 $5 & 0xFF
    IntFmt $5 "%02x" $5
    StrCpy $8 "$8$5"
    IntOp $6 $6 + 1
  ${LoopUntil} $6 = 32

done:
  ${If} $3 P<> 0
    System::Call 'bcrypt::BCryptDestroyHash(p r3)'
  ${EndIf}
  ${If} $2 P<> 0
    System::Call 'bcrypt::BCryptCloseAlgorithmProvider(p r2, i 0)'
  ${EndIf}
  ${If} $1 P<> -1
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  System::Free $4
  StrCpy $0 $8
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; 1 when SUM is that of a template some setup shipped (the list this setup
; carries, which every build keeps up to date), else 0.
Function IsShippedSum
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $3 0
  StrLen $1 $0
  ${If} $1 = 64
    InitPluginsDir
    File "/oname=$PLUGINSDIR\shipped-templates.sha256" "${SHIPPED_SUMS}"
    ClearErrors
    FileOpen $1 "$PLUGINSDIR\shipped-templates.sha256" r
    ${IfNot} ${Errors}
      ${Do}
        ClearErrors
        FileRead $1 $2
        ${IfThen} ${Errors} ${|} ${Break} ${|}
        ; "SUM  sablonas/GPM312.xlsx"; comment lines never match a sum
        StrCpy $2 $2 64
        ${If} $2 == $0
          StrCpy $3 1
          ${Break}
        ${EndIf}
      ${Loop}
      FileClose $1
    ${EndIf}
  ${EndIf}
  StrCpy $0 $3
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function InstallTemplate
  Push $0
  Push $1
  StrCpy $0 "$INSTDIR\sablonas\GPM312.xlsx"
  ${If} ${FileExists} "$0\*.*"
    DetailPrint "Paliktas aplankas $0: šablonas neįrašytas."
    Goto done
  ${EndIf}
  ${If} ${FileExists} "$0"
    Push $0
    Call Sha256OfFile
    Pop $1
    ${If} $1 == "${TEMPLATE_SUM}"
      Goto done
    ${EndIf}
    Push $1
    Call IsShippedSum
    Pop $1
    ${If} $1 <> 1
      DetailPrint "Paliktas $0: jis pakeistas, naujas šablonas neįrašytas."
      Goto done
    ${EndIf}
  ${EndIf}
  SetOutPath "$INSTDIR\sablonas"
  File "${PROGRAM_DIR}/sablonas/GPM312.xlsx"
done:
  Pop $1
  Pop $0
FunctionEnd

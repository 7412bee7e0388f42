; The demo's installation disc: a real silent installer that installs demo_app.exe under
; Program Files and keeps the options it was given. makensis -DAPP=... -DOUT=... installer.nsi
Unicode true
; The installer on a disc that cdlaunch starts is setup.exe by definition.
!pragma warning disable 9000
Name "cdlaunch demo"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES\cdlaunch demo"
RequestExecutionLevel admin
SilentInstall silent

!include "FileFunc.nsh"

Section
  SetOutPath "$INSTDIR"
  File "/oname=demo_app.exe" "${APP}"

  ${GetParameters} $0
  ${GetOptions} $0 "-a" $1
  ${GetOptions} $0 "-f" $2
  FileOpen $3 "$INSTDIR\options.txt" w
  FileWrite $3 "command line: $CMDLINE$\r$\n"
  FileWrite $3 "disc (-a): $1$\r$\n"
  FileWrite $3 "settings (-f): $2$\r$\n"
  FileClose $3
  CopyFiles /SILENT "$2" "$INSTDIR\setup.ins"
SectionEnd

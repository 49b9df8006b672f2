[Package]
Size=4
LogPath=C:\logs
EnableIndividualSetting=1
[Operations]
Operation0=A :Office
Operation1=R:Old
Operation2=TE:Tool
Operation3=U :Drv
[Setup]
Rebooted=1
SetupPhase=1

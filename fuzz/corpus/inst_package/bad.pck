[Package]
Size=3
[Operations]
Operation0=a:x
Operation1=AB

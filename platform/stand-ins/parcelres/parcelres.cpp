// A language module of the package setup program: resources only, looked
// up before the program's own.

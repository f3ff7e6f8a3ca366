// Linked into a generated application built with Harbour: dBASE file names are not
// case-sensitive, and the files qFORM writes are upper case, so every name the program
// opens or creates is folded to upper case.
INIT PROCEDURE FileCase
   Set( _SET_FILECASE, "UPPER" )
   RETURN

// Linked into a generated application built with Harbour: dBASE file names are not
// case-sensitive, and the files qFORM writes are upper case, so every name the program
// opens or creates is folded to upper case. A name given by a macro (REPORT FORM
// &MH_Frm, SET ALTERNATE TO &MH_Dfname) is its variable's whole value, blanks
// included, where dBASE reads the name only: names are trimmed. A year typed with two
// digits falls in the hundred years from 1950 (00-49 are 2000-2049), as in qfrun, where
// Harbour's own window starts at 1900.
INIT PROCEDURE FileCase
   Set( _SET_FILECASE, "UPPER" )
   Set( _SET_TRIMFILENAME, .T. )
   Set( _SET_EPOCH, 1950 )
   RETURN

// FILE() of qform.ch: an .NDX name that is not there is looked for with the extension
// of Harbour's own index files. Harbour's FILE() is called by its name, which qform.ch
// does not translate (its FILE( would call this function again).
REQUEST FILE
FUNCTION QF_File( cName )
   LOCAL cTrimmed := RTrim( cName )
   IF Upper( Right( cTrimmed, 4 ) ) == ".NDX" .AND. ! hb_ExecFromArray( "FILE", { cTrimmed } )
      RETURN hb_ExecFromArray( "FILE", { hb_FNameExtSet( cTrimmed, ordBagExt() ) } )
   ENDIF
   RETURN hb_ExecFromArray( "FILE", { cName } )

// SORT of qform.ch: "NAME      /A,CITY      /D" becomes "NAME/A" and "CITY/D".
FUNCTION QF_SortFields( aFields )
   LOCAL aSplit := {}, cItem, cField
   FOR EACH cItem IN aFields
      FOR EACH cField IN hb_ATokens( cItem, "," )
         AAdd( aSplit, StrTran( AllTrim( cField ), " " ) )
      NEXT
   NEXT
   RETURN aSplit

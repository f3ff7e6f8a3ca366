// Linked into a generated application built with Harbour: dBASE file names are not
// case-sensitive, and the files qFORM writes are upper case, so every name the program
// opens or creates is folded to upper case. A name given by a macro (REPORT FORM
// &MH_Frm, SET ALTERNATE TO &MH_Dfname) is its variable's whole value, blanks
// included, where dBASE reads the name only: names are trimmed. A year typed with two
// digits falls in the hundred years from 1950 (00-49 are 2000-2049), as in qfrun, where
// Harbour's own window starts at 1900.
#include "getexit.ch"
#include "inkey.ch"
#include "setcurs.ch"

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

// @ ... GET of qform.ch: a GET of a memo field of the current work area shows "memo" or
// "MEMO" and is read by QF_MemoReader; any other GET is returned as it was made.
FUNCTION QF_MemoGet( oGet )
   LOCAL bMemo
   IF ! QF_IsMemoField( NIL, oGet:name )
      RETURN oGet
   ENDIF
   bMemo := oGet:block
   oGet:cargo := bMemo
   oGet:block := {| x | iif( x == NIL, QF_MemoWord( Eval( bMemo ) ), NIL ) }
   oGet:reader := {| o | QF_MemoReader( o ) }
   RETURN oGet

// @ ... SAY of qform.ch, of a name (cAlias NIL) or alias->name: a memo field shows
// "memo" or "MEMO", any other value as Harbour's SAY shows it.
FUNCTION QF_Say( xValue, cAlias, cName, cPicture, cColor )
   IF QF_IsMemoField( cAlias, cName )
      DevOut( QF_MemoWord( xValue ), cColor )
   ELSEIF cPicture == NIL
      DevOut( xValue, cColor )
   ELSE
      DevOutPict( xValue, cPicture, cColor )
   ENDIF
   RETURN NIL

// Whether cName is a memo field of the work area cAlias names (NIL, FIELD or _FIELD:
// the current one; M or MEMVAR: a variable).
STATIC FUNCTION QF_IsMemoField( cAlias, cName )
   LOCAL nArea := Select(), nField
   IF cAlias != NIL
      cAlias := Upper( cAlias )
      IF cAlias == "M" .OR. cAlias == "MEMVAR"
         RETURN .F.
      ELSEIF ! ( cAlias == "FIELD" .OR. cAlias == "_FIELD" )
         nArea := Select( cAlias )
      ENDIF
   ENDIF
   IF nArea == 0
      RETURN .F.
   ENDIF
   nField := ( nArea )->( FieldPos( cName ) )
   RETURN nField > 0 .AND. ( nArea )->( dbStruct() )[ nField ][ 2 ] == "M"

// The four cells that stand for a memo, as dBASE III shows them.
STATIC FUNCTION QF_MemoWord( cMemo )
   RETURN iif( Empty( cMemo ), "memo", "MEMO" )

// The keys of a memo's GET: Ctrl+PgDn and Ctrl+Home edit the memo; the keys that leave
// a GET (Enter, the arrows, PgUp, PgDn, Ctrl+W, Esc) do so; typing changes nothing.
STATIC PROCEDURE QF_MemoReader( oGet )
   LOCAL nKey
   IF ! GetPreValidate( oGet )
      RETURN
   ENDIF
   oGet:setFocus()
   DO WHILE oGet:exitState == GE_NOEXIT
      SetCursor( SC_NORMAL )
      SetPos( oGet:row, oGet:col )  // on the word, as dBASE III puts it
      nKey := Inkey( 0 )
      IF nKey == K_CTRL_PGDN .OR. nKey == K_CTRL_HOME
         QF_MemoEdit( oGet )
      ELSEIF nKey < 32 .OR. nKey > 255
         GetApplyKey( oGet, nKey )
      ENDIF
   ENDDO
   oGet:killFocus()
   RETURN

// The memo edited on the whole screen; the screen it covered is put back.
STATIC PROCEDURE QF_MemoEdit( oGet )
   LOCAL cScreen := SaveScreen( 0, 0, MaxRow(), MaxCol() )
   LOCAL cMemo := Eval( oGet:cargo ), cEdited
   hb_DispOutAt( 0, 0, PadR( "Edit " + oGet:name + ": Ctrl+W or Ctrl+End saves, Esc abandons", MaxCol() + 1 ) )
   cEdited := MemoEdit( cMemo, 1, 0, MaxRow(), MaxCol(), .T. )
   IF LastKey() == K_CTRL_W .AND. ! cEdited == cMemo
      Eval( oGet:cargo, cEdited )
   ENDIF
   RestScreen( 0, 0, MaxRow(), MaxCol(), cScreen )
   oGet:updateBuffer()
   RETURN

#pragma once

// A seam through which tests make the writing primitives fail on purpose: the Nth write,
// rename, sync or SQL statement from the moment a fault is armed fails as the system would
// have failed it (the primitive reports its usual error). Nothing is armed in the program, and
// a primitive's check then costs one relaxed atomic load.
//
// A test walks every failure point of an operation by arming N = 1, 2, ... until the operation
// completes without the fault striking (FaultStruck() stays false).
//
// A name operation (a rename or a link) can also be struck after it is carried out: it answers
// an error for a change that is on the disk, as a network file system does when it retries a
// rename its server had already done, or times out waiting for the answer. Every other kind
// fails without acting, however it is armed.
//
// A struck close (of a file written through a stream) fails as a network file system or a full
// quota fails it: the file's cached bytes are lost (the file is left empty) and the close answers
// EDQUOT, the only time the loss is told.
//
// A struck SQL statement fails as SQLite fails one on a full disk, in either of its two ways:
// Statement ends the whole transaction the statement ran in, so that later statements run
// outside it, one by one (a one-step statement, and any statement on an I/O error);
// StatementKeepingTransaction undoes the statement's own changes only and the transaction goes
// on (a statement of many steps, which keeps a statement journal). Over ODBC both lose the
// link to the server.

enum class TFaultKind { Write, Rename, Sync, Close, Statement, StatementKeepingTransaction };

// What a struck call did before it answered its error.
enum class TFaultOutcome {
  NotDone,  // nothing: the usual failure
  Done      // everything, as if it had succeeded (name operations only)
};

// Arms kind to fail its nth call from now (1 = the very next call) and the calls - 1 calls of the
// kind after it; disarms the other kinds.
void ArmFault(TFaultKind kind, int nth, TFaultOutcome outcome = TFaultOutcome::NotDone, int calls = 1);
void DisarmFaults();

// Asked by a primitive right before it acts: true on each armed call. The caller then fails
// without acting (a write writes nothing, a rename renames nothing), unless StruckCallIsDone.
bool FaultStrikes(TFaultKind kind);
// Whether the call just struck is to be carried out before it answers its error.
bool StruckCallIsDone();

// Whether the armed fault has struck since it was armed.
bool FaultStruck();

// Disarms on leaving the scope, so that a failing test leaves no fault behind for the next.
class TArmedFault
{
public:
  TArmedFault(TFaultKind kind, int nth, TFaultOutcome outcome = TFaultOutcome::NotDone, int calls = 1)
  {
    ArmFault(kind, nth, outcome, calls);
  }
  ~TArmedFault() { DisarmFaults(); }
  TArmedFault(const TArmedFault &) = delete;
  TArmedFault &operator=(const TArmedFault &) = delete;
};

#pragma once

// A seam through which tests make the writing primitives fail on purpose: the Nth write,
// rename, sync or SQL statement from the moment a fault is armed fails as the system would
// have failed it (the primitive reports its usual error). Nothing is armed in the program, and
// a primitive's check then costs one relaxed atomic load.
//
// A test walks every failure point of an operation by arming N = 1, 2, ... until the operation
// completes without the fault striking (FaultStruck() stays false).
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

// Arms kind to fail its nth call from now (1 = the very next call); disarms the other kinds.
void ArmFault(TFaultKind kind, int nth);
void DisarmFaults();

// Asked by a primitive right before it acts: true exactly once, on the armed call. The caller
// then fails without acting (a write writes nothing, a rename renames nothing).
bool FaultStrikes(TFaultKind kind);

// Whether the armed fault has struck since it was armed.
bool FaultStruck();

// Disarms on leaving the scope, so that a failing test leaves no fault behind for the next.
class TArmedFault
{
public:
  TArmedFault(TFaultKind kind, int nth) { ArmFault(kind, nth); }
  ~TArmedFault() { DisarmFaults(); }
  TArmedFault(const TArmedFault &) = delete;
  TArmedFault &operator=(const TArmedFault &) = delete;
};

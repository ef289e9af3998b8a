// The course editor's undo and redo: the states before each edit (as texts),
// and the states an undo stepped back from. A new edit drops what could be
// redone.
export class EditHistory {
  constructor(limit = 1000) {
    this.undos = [];
    this.redos = [];
    this.limit = limit;
  }

  // `before` is the state the edit just made changed.
  push(before) {
    this.undos.push(before);
    if (this.undos.length > this.limit) this.undos.shift();
    this.redos = [];
  }

  // The state to go back to from `now`, or null.
  undo(now) {
    if (this.undos.length === 0) return null;
    this.redos.push(now);
    return this.undos.pop();
  }

  // The state to go forward to from `now`, or null.
  redo(now) {
    if (this.redos.length === 0) return null;
    this.undos.push(now);
    return this.redos.pop();
  }

  canUndo() { return this.undos.length > 0; }
  canRedo() { return this.redos.length > 0; }
}

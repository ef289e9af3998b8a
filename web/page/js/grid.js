// The course editor's grid: with it on, the corners a designer draws, moves
// or resizes land on multiples of its step (in course pixels). A step of 0
// or 1 is no grid: every pixel.
export function onGrid(v, step) {
  return step > 1 ? Math.round(v / step) * step : v;
}

export function gridPoint(p, step) {
  return { x: onGrid(p.x, step), y: onGrid(p.y, step) };
}

// The drag (dx, dy) that takes the corner (x, y) to the grid point nearest
// to (x + dx, y + dy).
export function gridDrag(x, y, dx, dy, step) {
  return { dx: onGrid(x + dx, step) - x, dy: onGrid(y + dy, step) - y };
}

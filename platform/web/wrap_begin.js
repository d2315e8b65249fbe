// The program's script runs inside this function: its module object, its
// memory and its exports are local to it, out of reach of any other script.
(function () {

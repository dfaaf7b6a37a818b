{ Circularity tables of the head simulator, computed in extended precision:
  prints for each point its number, the running sum, the forward and the
  backward table entry. Argument: the start point. No noise. }
program circularity;
{$mode objfpc}
uses SysUtils, Math;
const
  n = 1600;
var
  s, i, code: Integer;
  d: Int64;
  step: Extended;
  sum: Int64;
  x, sums, fwd, bwd: array[0..n - 1] of Int64;
begin
  Val(ParamStr(1), s, code);
  if code <> 0 then s := 0;
  step := DegToRad(720 / n);
  sum := 0;
  for i := 1 to s do
    sum := sum + Trunc((Sin(i * step) - Sin((i - 1) * step)) * 10000);
  for i := s + 1 to s + n do
  begin
    d := Trunc((Sin(i * step) - Sin((i - 1) * step)) * 10000);
    sum := sum + d;
    x[i - s - 1] := i - s;
    sums[i - s - 1] := sum;
    fwd[i - s - 1] := d;
    bwd[n + s - i] := d;
  end;
  for i := 0 to n - 1 do
    WriteLn(x[i], ' ', sums[i], ' ', fwd[i], ' ', bwd[i]);
end.

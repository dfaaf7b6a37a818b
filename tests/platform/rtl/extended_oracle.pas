{ Test oracle: converts between Double and the 10-byte Extended format with
  the x87 unit, as the runtime we follow does.
  Input lines:  D <16 hex digits: the 8 bytes of a Double, memory order>
                E <20 hex digits: the 10 bytes of an Extended, memory order>
  Output lines: the bytes of the converted value, same notation. }
program extended_oracle;

{$mode objfpc}

uses math, sysutils;

function HexToBytes(const s: string; var buf; n: Integer): Boolean;
var
  i: Integer;
  p: PByte;
begin
  Result := Length(s) = 2 * n;
  if not Result then Exit;
  p := @buf;
  for i := 0 to n - 1 do
    p[i] := StrToInt('$' + Copy(s, 2 * i + 1, 2));
end;

function BytesToHex(const buf; n: Integer): string;
var
  i: Integer;
  p: PByte;
begin
  Result := '';
  p := @buf;
  for i := 0 to n - 1 do
    Result := Result + IntToHex(p[i], 2);
end;

var
  line, arg: string;
  d: Double;
  e: Extended;
begin
  { Invalid operands, overflow and underflow give their default results
    (NaN, infinity, denormals) instead of run-time errors. }
  SetExceptionMask([exInvalidOp, exDenormalized, exZeroDivide, exOverflow,
    exUnderflow, exPrecision]);
  SetRoundMode(rmNearest);
  if SizeOf(Extended) <> 10 then
  begin
    WriteLn('NO-EXTENDED');
    Halt(2);
  end;
  while not EOF(Input) do
  begin
    ReadLn(line);
    if Length(line) < 3 then Continue;
    arg := Copy(line, 3, MaxInt);
    case line[1] of
      'D':
        begin
          HexToBytes(arg, d, 8);
          e := d;
          WriteLn(BytesToHex(e, 10));
        end;
      'E':
        begin
          HexToBytes(arg, e, 10);
          d := e;
          WriteLn(BytesToHex(d, 8));
        end;
    end;
  end;
end.

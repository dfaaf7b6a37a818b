{ Reference formatter for the number and date tests: reads one case per line
  from standard input, fields separated by TAB, and prints one result line per
  case. Doubles travel as the 16 hex digits of their bit pattern so that both
  sides format exactly the same value.

    FF    mask  bits                  FormatFloat
    FSF   bits  fmt  precision digits FloatToStrF (fmt: G E F N)
    FS    bits                        FloatToStr
    FMT   fmt   arg...                Format; args i:123  f:bits  s:text
    RND   bits                        Round
    SF    text                        TryStrToFloat -> bits or ERR
    SI    text                        TryStrToInt64 -> value or ERR
    FDT   fmt   y m d h n s z         FormatDateTime of EncodeDate + EncodeTime

  Settings: decimal '.', thousands ',', date '-', time ':'. }
program formatoracle;

{$mode objfpc}{$H+}

uses
  SysUtils;

function BitsToDouble(const S: string): Double;
var
  Q: QWord;
begin
  Q := StrToQWord('$' + S);
  Move(Q, Result, SizeOf(Result));
end;

function DoubleToBits(D: Double): string;
var
  Q: QWord;
begin
  Move(D, Q, SizeOf(Q));
  Result := LowerCase(IntToHex(Q, 16));
end;

procedure Split(const Line: string; var Parts: array of string; out Count: Integer);
var
  I, Start: Integer;
begin
  Count := 0;
  Start := 1;
  for I := 1 to Length(Line) + 1 do
    if (I > Length(Line)) or (Line[I] = #9) then
    begin
      if Count <= High(Parts) then
        Parts[Count] := Copy(Line, Start, I - Start);
      Inc(Count);
      Start := I + 1;
    end;
end;

function FloatFormatOf(const S: string): TFloatFormat;
begin
  case S of
    'G': Result := ffGeneral;
    'E': Result := ffExponent;
    'F': Result := ffFixed;
    'N': Result := ffNumber;
  else
    Result := ffCurrency;
  end;
end;

function RunFormat(const P: array of string; Count: Integer): string;
var
  Args: array of TVarRec;
  Ints: array of Int64;
  Floats: array of Extended;
  Strs: array of AnsiString;
  I, N: Integer;
  Kind, Body: string;
begin
  N := Count - 2;
  SetLength(Args, N);
  SetLength(Ints, N);
  SetLength(Floats, N);
  SetLength(Strs, N);
  for I := 0 to N - 1 do
  begin
    Kind := Copy(P[I + 2], 1, 1);
    Body := Copy(P[I + 2], 3, MaxInt);
    case Kind of
      'i':
        begin
          Ints[I] := StrToInt64(Body);
          if (Ints[I] >= Low(LongInt)) and (Ints[I] <= High(LongInt)) then
          begin
            Args[I].VType := vtInteger;
            Args[I].VInteger := LongInt(Ints[I]);
          end
          else
          begin
            Args[I].VType := vtInt64;
            Args[I].VInt64 := @Ints[I];
          end;
        end;
      'f':
        begin
          Floats[I] := BitsToDouble(Body);
          Args[I].VType := vtExtended;
          Args[I].VExtended := @Floats[I];
        end;
    else
      begin
        Strs[I] := Body;
        Args[I].VType := vtAnsiString;
        Args[I].VAnsiString := Pointer(Strs[I]);
      end;
    end;
  end;
  try
    Result := Format(P[1], Args);
  except
    on E: Exception do
      Result := 'ERR';
  end;
end;

var
  Line, Cmd: string;
  P: array[0..15] of string;
  Count: Integer;
  D: Double;
  I64: Int64;
begin
  DefaultFormatSettings.DecimalSeparator := '.';
  DefaultFormatSettings.ThousandSeparator := ',';
  DefaultFormatSettings.DateSeparator := '-';
  DefaultFormatSettings.TimeSeparator := ':';
  DefaultFormatSettings.ShortDateFormat := 'yyyy-mm-dd';
  DefaultFormatSettings.LongDateFormat := 'dddd, d mmmm yyyy';
  DefaultFormatSettings.ShortTimeFormat := 'hh:nn';
  DefaultFormatSettings.LongTimeFormat := 'hh:nn:ss';
  DefaultFormatSettings.TimeAMString := 'AM';
  DefaultFormatSettings.TimePMString := 'PM';
  while not EOF(Input) do
  begin
    ReadLn(Line);
    Split(Line, P, Count);
    Cmd := P[0];
    try
      case Cmd of
        'FF': WriteLn(FormatFloat(P[1], BitsToDouble(P[2])));
        'FSF': WriteLn(FloatToStrF(BitsToDouble(P[1]), FloatFormatOf(P[2]),
            StrToInt(P[3]), StrToInt(P[4])));
        'FS': WriteLn(FloatToStr(BitsToDouble(P[1])));
        'FMT': WriteLn(RunFormat(P, Count));
        'RND': WriteLn(Round(BitsToDouble(P[1])));
        'SF':
          if TryStrToFloat(P[1], D) then WriteLn(DoubleToBits(D)) else WriteLn('ERR');
        'SI':
          if TryStrToInt64(P[1], I64) then WriteLn(I64) else WriteLn('ERR');
        'FDT': WriteLn(FormatDateTime(P[1],
            EncodeDate(StrToInt(P[2]), StrToInt(P[3]), StrToInt(P[4])) +
            EncodeTime(StrToInt(P[5]), StrToInt(P[6]), StrToInt(P[7]), StrToInt(P[8]))));
      else
        WriteLn('ERR unknown');
      end;
    except
      on E: Exception do
        WriteLn('ERR');
    end;
  end;
end.

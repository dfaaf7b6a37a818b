{ Test oracle: converts between the binary component stream and its object
  text form with the Free Pascal runtime's converters.

  Usage: objtext b2t|t2b <in> <out> [<in> <out> ...]
    b2t: binary component stream -> object text
    t2b: object text -> binary component stream
  When a conversion raises, <out> is not written; instead <out>.err holds the
  exception class and message. Exit code 0 unless the arguments are wrong. }
program objtext;

{$mode objfpc}{$H+}

uses
  SysUtils, Classes;

procedure ConvertOne(const Mode, InName, OutName: string);
var
  Input: TFileStream;
  Output: TMemoryStream;
  Err: TStringList;
begin
  Output := TMemoryStream.Create;
  Input := TFileStream.Create(InName, fmOpenRead);
  try
    try
      if Mode = 'b2t' then
        ObjectBinaryToText(Input, Output)
      else
        ObjectTextToBinary(Input, Output);
      Output.SaveToFile(OutName);
    except
      on E: Exception do
      begin
        Err := TStringList.Create;
        try
          Err.Add(E.ClassName + ': ' + E.Message);
          Err.SaveToFile(OutName + '.err');
        finally
          Err.Free;
        end;
      end;
    end;
  finally
    Input.Free;
    Output.Free;
  end;
end;

var
  I: Integer;
begin
  if (ParamCount < 3) or (ParamCount mod 2 <> 1) or
     ((ParamStr(1) <> 'b2t') and (ParamStr(1) <> 't2b')) then
  begin
    WriteLn(StdErr, 'usage: objtext b2t|t2b <in> <out> [<in> <out> ...]');
    Halt(1);
  end;
  I := 2;
  while I < ParamCount do
  begin
    ConvertOne(ParamStr(1), ParamStr(I), ParamStr(I + 1));
    Inc(I, 2);
  end;
end.

{ Test oracle: the runtime's string-list comma and delimited text.
  Each input line is a request, each output line the answer:
    J|K|L <n> <item>...  join n items (J comma text; K delimiter ';' and quote '''';
                         L the same with a strict delimiter)
    S|T|U <text>         split the text the same three ways
  Items and texts are written in hex (UTF-8 bytes), '-' standing for an empty one.
  Answers: the joined text in hex, or the item count and the items in hex. }
program strlist_oracle;
{$mode objfpc}{$H+}
uses Classes, SysUtils;

function FromHex(const s: string): string;
var i: Integer;
begin
  Result := '';
  if s = '-' then Exit;
  i := 1;
  while i < Length(s) do
  begin
    Result := Result + Chr(StrToInt('$' + Copy(s, i, 2)));
    Inc(i, 2);
  end;
end;

function ToHex(const s: string): string;
var i: Integer;
begin
  Result := '';
  for i := 1 to Length(s) do Result := Result + IntToHex(Ord(s[i]), 2);
  if Result = '' then Result := '-';
end;

procedure Setup(list: TStringList; mode: Char);
begin
  if mode in ['K', 'L', 'T', 'U'] then
  begin
    list.Delimiter := ';';
    list.QuoteChar := '''';
  end;
  list.StrictDelimiter := mode in ['L', 'U'];
end;

var
  line, answer: string;
  words, list: TStringList;
  i, n: Integer;
begin
  words := TStringList.Create;
  words.Delimiter := ' ';
  words.StrictDelimiter := True;
  list := TStringList.Create;
  while not EOF(Input) do
  begin
    ReadLn(line);
    if line = '' then Continue;
    words.DelimitedText := line;
    list.Clear;
    Setup(list, line[1]);
    case line[1] of
      'J', 'K', 'L':
        begin
          n := StrToInt(words[1]);
          for i := 0 to n - 1 do list.Add(FromHex(words[2 + i]));
          if line[1] = 'J' then answer := ToHex(list.CommaText)
          else answer := ToHex(list.DelimitedText);
        end;
      'S', 'T', 'U':
        begin
          if line[1] = 'S' then list.CommaText := FromHex(words[1])
          else list.DelimitedText := FromHex(words[1]);
          answer := IntToStr(list.Count);
          for i := 0 to list.Count - 1 do answer := answer + ' ' + ToHex(list[i]);
        end;
    end;
    WriteLn(answer);
  end;
end.

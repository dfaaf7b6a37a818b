{ Prints the modal results as the Free Pascal runtime numbers them, one
  "name value" line each, for the dialog service's result codes. }
program modal_result_oracle;
{$mode objfpc}
uses System.UITypes;
begin
  writeln('mrNone ', mrNone);
  writeln('mrOk ', mrOk);
  writeln('mrCancel ', mrCancel);
  writeln('mrAbort ', mrAbort);
  writeln('mrRetry ', mrRetry);
  writeln('mrIgnore ', mrIgnore);
  writeln('mrYes ', mrYes);
  writeln('mrNo ', mrNo);
  writeln('mrAll ', mrAll);
  writeln('mrNoToAll ', mrNoToAll);
  writeln('mrYesToAll ', mrYesToAll);
  writeln('mrClose ', mrClose);
end.

object Form1: TForm1
  Left = -10
  Top = 20
  ClientWidth = 120
  ClientHeight = 90
  BorderStyle = bsNone
  Caption = 'It''s a ' + 'form'#33
  Color = clBlack
  KeyPreview = True
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  object Image1: TImage
    Align = alClient
    Center = True
    Stretch = True
    Tag = -65
  end
  object Memo1: TMemo
    Visible = False
    WordWrap = False
    Lines.Strings = (
      'first'
      'second'#13#10'third')
  end
  object FileListBox1: TFileListBox
    FileType = [ftReadOnly, ftDirectory]
    Mask = '*.jpg;*.jpeg'
  end
  object Timer1: TTimer
    Enabled = False
    Interval = $3E8
    OnTimer = Timer1Timer
  end
  object TransitionList1: TTransitionList
    object Transition1: TBlendTransition
      Milliseconds = 250
    end
  end
end

object Form1: TForm1
  Left = 192
  Top = 124
  BorderStyle = bsNone
  Caption = 'Form1'
  ClientHeight = 448
  ClientWidth = 688
  Color = clBlack
  KeyPreview = True
  OldCreateOrder = False
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  TextHeight = 13
  object Image1: TImage
    Left = 0
    Top = 0
    Width = 688
    Height = 448
    Align = alClient
    Center = True
    Proportional = True
    Stretch = True
  end
  object FileListBox1: TFileListBox
    Left = 8
    Top = 8
    Width = 145
    Height = 97
    FileType = [ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal]
    ItemHeight = 13
    Mask = '*.jpg'
    TabOrder = 0
    Visible = False
  end
  object Memo1: TMemo
    Left = 8
    Top = 112
    Width = 185
    Height = 89
    TabOrder = 1
    Visible = False
    WordWrap = False
  end
  object mp: TMediaPlayer
    Left = 208
    Top = 8
    Width = 253
    Height = 30
    Visible = False
    TabOrder = 2
  end
  object mp1: TMediaPlayer
    Left = 208
    Top = 48
    Width = 253
    Height = 30
    Visible = False
    TabOrder = 3
  end
  object Timer1: TTimer
    Enabled = False
    OnTimer = Timer1Timer
  end
  object TransitionList1: TTransitionList
    object Transition1: TBlendTransition
      Milliseconds = 1000
    end
  end
end
